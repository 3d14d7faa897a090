#pragma once
// What other players' characters show on screen: the status toast that announces an arrival,
// and the floating label of the heads-up display that follows a remote character's health.
// The display sits above this layer and sets the link at start-up; until then (unit tests, a
// run without a display) each call is logged, so tests can read what would have been shown.

#include <string>

#include "engine/core/transform.h"

namespace tharnvale {

class BaseTickElement;

class IRemotePlayerHud {
public:
    virtual ~IRemotePlayerHud() = default;
    // The blinking status line for that many seconds.
    virtual void ShowStatus(const std::string& text, float seconds) = 0;
    // A label over the character's body that follows `hp`; `side` is the owner's own flag.
    virtual void OnCharacterJoined(engine::Transform* body, const std::string& name,
                                   const std::string& guid, BaseTickElement* hp, bool boss,
                                   bool side) = 0;
    virtual void OnCharacterDisconnected(const std::string& guid) = 0;
};

class RemotePlayerHud {
public:
    // The display, or the stand-in that logs each call.
    static IRemotePlayerHud& Current();
    static void Set(IRemotePlayerHud* hud) { current_ = hud; }

private:
    static inline IRemotePlayerHud* current_ = nullptr;
};

}  // namespace tharnvale
