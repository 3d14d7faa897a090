/*
 * Hands out the display link the application has set, or else a logger with the same interface, so
 * callers need no null check.
 */
#include "game/characters/player/player_hud_link.h"

#include "engine/core/log.h"

namespace tharnvale {

namespace {

class LoggedHud final : public IPlayerCharacterHud {
public:
    void ShowDamage(const std::string& guid, int damage) override {
        engine::Log::Debug("[stand-in] GamePlayWindow.ShowDamage(" + guid + ", " +
                           std::to_string(damage) + ")");
    }
    void ShowDamage(const std::string& guid, const std::string& text) override {
        engine::Log::Debug("[stand-in] GamePlayWindow.ShowDamage(" + guid + ", \"" + text + "\")");
    }
    void ShowWarning(const std::string& text) override {
        engine::Log::Debug("[stand-in] MiniWarningPopUp.Show(\"" + text + "\")");
    }
};

}  // namespace

IPlayerCharacterHud& PlayerCharacterHud::Current() {
    // The choice is made again on each call, so a reference kept by a caller would miss a later
    // Set.
    static LoggedHud logged;
    return current_ ? *current_ : logged;
}

}  // namespace tharnvale
