#include "game/app/ads/ads_tp_manager.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"

namespace tharnvale {

void AdsTPManager::InitAdsManager() {
    engine::Log::Debug("[stand-in] AdsTPManager.InitAdsManager");
}

void AdsTPManager::StartInterstitialBuildShowing() {
    ++interstitials_;
    engine::Log::Debug("[stand-in] AdsTPManager.StartInterstitialBuildShowing");
}

void AdsTPManager::BuildVideoAds() {
    engine::Log::Debug("[stand-in] AdsTPManager.BuildVideoAds");
    videoBuilded_ = true;
}

ENGINE_COMPONENT(AdsTPManager);

}  // namespace tharnvale
