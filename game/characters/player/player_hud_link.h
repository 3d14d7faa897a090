#pragma once
// What the player's character shows on the heads-up display: the damage it deals over the
// struck character's label, and the one-line warning that says why an action was refused.
// The application sets the link to the display; until then (unit tests, a field without
// a display) each call is logged.

#include <string>

namespace tharnvale {

class IPlayerCharacterHud {
public:
    virtual ~IPlayerCharacterHud() = default;
    virtual void ShowDamage(const std::string& guid, int damage) = 0;
    virtual void ShowDamage(const std::string& guid, const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
};

class PlayerCharacterHud {
public:
    // The display, or a stand-in that logs each call.
    static IPlayerCharacterHud& Current();
    static void Set(IPlayerCharacterHud* hud) { current_ = hud; }

private:
    static inline IPlayerCharacterHud* current_ = nullptr;
};

}  // namespace tharnvale
