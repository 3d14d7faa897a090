/*
 * Gives remote characters a HUD to report to: the installed one, or a fallback that only writes
 * each call to the log, so callers need no null check.
 */
#include "game/characters/net/remote_player_hud.h"

#include "engine/core/log.h"

namespace tharnvale {

namespace {

class LoggedHud final : public IRemotePlayerHud {
public:
    void ShowStatus(const std::string& text, float seconds) override {
        engine::Log::Info("[stand-in] StatusInvadePopUp.Show(\"" + text + "\", " +
                          std::to_string(seconds) + ")");
    }
    void OnCharacterJoined(engine::Transform*, const std::string& name, const std::string& guid,
                           BaseTickElement*, bool boss, bool side) override {
        engine::Log::Info("[stand-in] GamePlayWindow.OnCharacterJoined(" + name + ", " + guid +
                          (boss ? ", boss" : "") + (side ? ", ally" : ", enemy") + ")");
    }
    void OnCharacterDisconnected(const std::string& guid) override {
        engine::Log::Info("[stand-in] GamePlayWindow.OnCharacterDisconnected(" + guid + ")");
    }
};

}  // namespace

// `current_` is read on each call, so a replaced HUD takes effect at the next one. The fallback is
// built on first use and lasts until exit.
IRemotePlayerHud& RemotePlayerHud::Current() {
    static LoggedHud logged;
    return current_ ? *current_ : logged;
}

}  // namespace tharnvale
