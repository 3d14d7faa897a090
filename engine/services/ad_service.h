#pragma once
// The ad service as the game uses it: one interstitial (a full-screen advert) and one
// rewarded video, each with load, is-loaded, show and its notifications. The game's code
// talks to this interface; RecordingAdService (recording_ad_service.h) answers it without
// a network.
//
// Notifications may arrive on any thread, in a later frame than the call that caused them;
// a listener that touches the game must carry the work over to the main thread itself.

#include <functional>
#include <string>
#include <string_view>

namespace engine::services {

enum class AdKind { Interstitial, Rewarded };

enum class AdNotification {
    Loaded,
    FailedToLoad,
    Opening,
    Started,
    Rewarded,
    Closed,
    LeftApplication,
};

std::string_view AdKindName(AdKind kind);  // "interstitial", "rewarded"
std::string_view AdNotificationName(AdNotification notification);

class IAdService {
public:
    using Listener = std::function<void(AdNotification)>;
    virtual ~IAdService() = default;

    virtual void Initialize(const std::string& appId) = 0;
    // A new interstitial object for the unit: the previous one's advert and listeners go.
    virtual void NewInterstitial(const std::string& adUnitId) = 0;
    // A default request; Loaded or FailedToLoad follows.
    virtual void Load(AdKind kind, const std::string& adUnitId) = 0;
    virtual bool IsLoaded(AdKind kind) const = 0;
    // Drops a loaded advert unseen.
    virtual void Discard(AdKind kind) = 0;
    // Shows the loaded advert (Opening, Started, for the video Rewarded when it pays, then
    // Closed); with none loaded nothing shows and nothing is notified.
    virtual void Show(AdKind kind) = 0;
    // A listener of that kind's notifications; the number that removes it.
    virtual int Subscribe(AdKind kind, Listener listener) = 0;
    virtual void Unsubscribe(int id) = 0;
};

}  // namespace engine::services
