#pragma once
// Adverts: one interstitial that the world states show on entry, and one rewarded video
// that the death window offers for a free resurrection. A component on the application
// object's scene object (AppHelper::AdsManager()), over the ad service's interface
// (engine/services/ad_service.h); by default the recording stand-in of the engine.
//
//  - InitAdsManager (the entry state, at every entry): initialises the service, takes the
//    rewarded video and subscribes to it on the first call only, so each of its
//    notifications is handled once however often the entry state runs; then a new
//    interstitial, subscribed anew. It requests no advert.
//  - StartInterstitialBuildShowing: shows a loaded interstitial, else requests one, which
//    shows as soon as it loads.
//  - BuildVideoAds: requests the video unless one is loaded; after every closed video the
//    next one is requested.
//  - ShowADSVideo(paid): `paid` alone waits (an earlier waiting callback is dropped) and
//    hears true once when the video pays, or false once when it closes without paying.
//    With no video truly loaded it hears false through the application's queue, so the
//    caller never waits for ever.
//
// The service may notify on any thread; every notification is carried to the main thread
// (the application's queue) before it touches the manager, and one that arrives after the
// manager is gone does nothing.

#include <memory>
#include <string>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/services/ad_service.h"

namespace tharnvale {

class AdsTPManager final : public engine::Component {
public:
    static constexpr const char* kAppId = "tharnvale-app";

    std::string rewardVideoID = "tharnvale-rewarded";
    std::string adUnitId = "tharnvale-interstitial";

    void InitAdsManager();
    void StartInterstitialBuildShowing();
    void BuildInterstitial();
    void ShowAdsInterstitial();
    void BuildVideoAds();
    void ShowADSVideo(engine::Action<bool> callbackReward);

    bool VideoAdsBuilded() const { return videoBuilded_; }
    bool InterstitialdsBuilded() const { return interstitialBuilded_; }

    // The service answering; the engine's recording stand-in unless one is set (tests).
    engine::services::IAdService& service();
    void SetService(engine::services::IAdService* service);

protected:
    void OnDestroy() override;

private:
    void OnVideo(engine::services::AdNotification notification);
    void OnInterstitial(engine::services::AdNotification notification);
    // A listener that carries each notification over to the main thread.
    engine::services::IAdService::Listener Posting(
        void (AdsTPManager::*handler)(engine::services::AdNotification));
    void Unsubscribe();

    engine::services::IAdService* service_ = nullptr;
    engine::Action<bool> rewardVideoCallback_;
    bool interstitialBuilded_ = false;
    bool videoBuilded_ = false;
    bool rewarded_ = false;
    int videoSubscription_ = 0;
    int interstitialSubscription_ = 0;
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace tharnvale
