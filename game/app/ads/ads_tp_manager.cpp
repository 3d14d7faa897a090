/*
 * Loads and shows interstitials and rewarded videos through an ad service and tells the caller
 * whether a video paid. InitAdsManager subscribes to both kinds and has to run before
 * notifications can arrive. A notification may come on any thread; it is posted through
 * DeferredInvoke and only then reaches OnInterstitial or OnVideo, which change the flags and call
 * back. The life_ token ties posted calls to the component, so those still waiting when it is
 * destroyed do nothing.
 */
#include "game/app/ads/ads_tp_manager.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/services/recording_ad_service.h"
#include "game/base/application.h"

namespace tharnvale {

using engine::services::AdKind;
using engine::services::AdNotification;

engine::services::IAdService& AdsTPManager::service() {
    // Looked up on first use, so a service given to SetService beforehand is kept. Setting null
    // brings the recording service back on the next call.
    if (!service_) service_ = &gameObject().engine().System<engine::services::RecordingAdService>();
    return *service_;
}

void AdsTPManager::SetService(engine::services::IAdService* service) {
    // Must precede the swap, since the subscription ids belong to the old service. The new one has
    // no listeners until InitAdsManager runs again.
    Unsubscribe();
    service_ = service;
}

engine::services::IAdService::Listener AdsTPManager::Posting(
    void (AdsTPManager::*handler)(AdNotification)) {
    return [token = std::weak_ptr<const bool>(life_), this, handler](AdNotification n) {
        // Any thread: only the post happens here.
        IApplication::Current().DeferredInvoke([token, this, handler, n] {
            // Tested when the deferred call runs, not when the notification arrives, because the
            // component may be destroyed in between.
            if (!token.expired()) (this->*handler)(n);
        });
    };
}

void AdsTPManager::Unsubscribe() {
    // Reads service_ directly, as service() would look one up just to unsubscribe. Zero marks no
    // subscription, so a second call does nothing.
    if (!service_) return;
    if (videoSubscription_) service_->Unsubscribe(videoSubscription_);
    if (interstitialSubscription_) service_->Unsubscribe(interstitialSubscription_);
    videoSubscription_ = interstitialSubscription_ = 0;
}

void AdsTPManager::OnDestroy() {
    Unsubscribe();
    // Unsubscribing cannot recall calls already posted; expiring their tokens turns them into
    // no-ops.
    life_.reset();
}

void AdsTPManager::InitAdsManager() {
    engine::services::IAdService& ads = service();
    ads.Initialize(kAppId);
    // A repeated call keeps the one video subscription, whereas the interstitial is subscribed
    // anew each time. Subscribing before NewInterstitial would lose that listener.
    if (!videoSubscription_)
        videoSubscription_ = ads.Subscribe(AdKind::Rewarded, Posting(&AdsTPManager::OnVideo));
    // A new interstitial takes the old one's listeners with it.
    ads.NewInterstitial(adUnitId);
    interstitialBuilded_ = false;
    interstitialSubscription_ =
        ads.Subscribe(AdKind::Interstitial, Posting(&AdsTPManager::OnInterstitial));
}

// --- interstitial ---

void AdsTPManager::StartInterstitialBuildShowing() {
    if (interstitialBuilded_)
        ShowAdsInterstitial();
    else
        BuildInterstitial();
}

void AdsTPManager::BuildInterstitial() {
    if (interstitialBuilded_) return;
    engine::services::IAdService& ads = service();
    if (ads.IsLoaded(AdKind::Interstitial)) ads.Discard(AdKind::Interstitial);
    // Loading also leads to showing: OnInterstitial shows the advert as soon as Loaded is
    // delivered.
    ads.Load(AdKind::Interstitial, adUnitId);
}

void AdsTPManager::ShowAdsInterstitial() {
    engine::services::IAdService& ads = service();
    if (ads.IsLoaded(AdKind::Interstitial)) ads.Show(AdKind::Interstitial);
    // Cleared even if nothing was shown, so the next StartInterstitialBuildShowing loads again.
    interstitialBuilded_ = false;
}

void AdsTPManager::OnInterstitial(AdNotification notification) {
    if (notification != AdNotification::Loaded) return;
    interstitialBuilded_ = true;
    ShowAdsInterstitial();
}

// --- rewarded video ---

void AdsTPManager::BuildVideoAds() {
    if (videoBuilded_) return;
    service().Load(AdKind::Rewarded, rewardVideoID);
}

void AdsTPManager::ShowADSVideo(engine::Action<bool> callbackReward) {
    rewarded_ = false;
    // Stored before Show, so the callback is in place when the video's notifications are handled.
    rewardVideoCallback_ = std::move(callbackReward);
    engine::services::IAdService& ads = service();
    const bool loaded = ads.IsLoaded(AdKind::Rewarded);
    videoBuilded_ = false;
    if (loaded) {
        ads.Show(AdKind::Rewarded);
        return;
    }
    // Nothing will notify: the caller hears "not paid" rather than waiting for ever.
    engine::Log::Warning("AdsTPManager: no rewarded video is loaded; nothing is shown");
    // Deferred so that the caller does not get its answer while still inside ShowADSVideo.
    IApplication::Current().DeferredInvoke([token = std::weak_ptr<const bool>(life_), this] {
        if (token.expired()) return;
        if (engine::Action<bool> callback = std::move(rewardVideoCallback_)) {
            // Emptied before the call, so a callback that asks for another video does not have its
            // new callback wiped.
            rewardVideoCallback_ = nullptr;
            callback(false);
        }
    });
}

void AdsTPManager::OnVideo(AdNotification notification) {
    switch (notification) {
        case AdNotification::Loaded:
            videoBuilded_ = true;
            break;
        case AdNotification::Rewarded:
            rewarded_ = true;
            // The local copy keeps the callable alive even if the callback replaces the member.
            if (engine::Action<bool> callback = rewardVideoCallback_) callback(true);
            break;
        case AdNotification::Closed:
            // A paid video sends Rewarded and then Closed: the caller hears true once, and
            // rewarded_ suppresses the false here. Closed alone gives false.
            if (!rewarded_)
                if (engine::Action<bool> callback = rewardVideoCallback_) callback(false);
            rewardVideoCallback_ = nullptr;
            // ShowADSVideo cleared videoBuilded_, so this loads the next video.
            BuildVideoAds();
            break;
        default:
            break;
    }
}

ENGINE_COMPONENT(AdsTPManager);

}  // namespace tharnvale
