#pragma once
// Adverts, as a stand-in until the ad service is connected: every call is logged
// ("[stand-in] AdsTPManager..."), nothing is shown, and a requested rewarded video counts as
// loaded at once, so the death window can offer the free resurrection in a headless run.

#include "game/base/singleton.h"

namespace tharnvale {

class AdsTPManager final : public Singleton<AdsTPManager> {
public:
    void InitAdsManager();
    void StartInterstitialBuildShowing();
    void BuildVideoAds();
    bool VideoAdsBuilded() const { return videoBuilded_; }

    int interstitialsShown() const { return interstitials_; }

private:
    bool videoBuilded_ = false;
    int interstitials_ = 0;
};

}  // namespace tharnvale
