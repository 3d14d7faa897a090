/*
 * Routes the requests of a player's death either to the services the application has set or to a
 * built-in fallback. The fallback forwards saves, the room and the check point to the game's own
 * operations. Its window calls only write to the log, with one flag remembering whether the death
 * window would be open.
 */
#include "game/characters/player/player_death_services.h"

#include <string>

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/characters/world_entry/world_entry_executor.h"
#include "game/online/room_service_manager.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

namespace {

void Note(const std::string& call) {
    engine::Log::Debug("[stand-in] " + call);
}

}  // namespace

IPlayerDeathServices& PlayerDeathServices::Current() {
    // Built on first use and kept for the whole run, so its open flag outlasts a switch to other
    // services and back.
    static PlayerDeathServices fallback;
    return current_ ? *current_ : fallback;
}

void PlayerDeathServices::ShowDeathWindow() {
    Note("ShowWindow<DeathWindow>");
    open_ = true;
}

void PlayerDeathServices::CloseDeathWindow() {
    Note("DeathWindow.Close");
    open_ = false;
}

// The action is dropped, not stored: without a window there is no button to press, so it never
// runs.
void PlayerDeathServices::ShowButtonReturn(engine::Action<>) {
    Note("DeathWindow.ShowButtonReturn");
}

void PlayerDeathServices::ShowButtonRessurect(engine::Action<>) {
    Note("DeathWindow.ShowButtonRessurect");
}

void PlayerDeathServices::ShowButtonRessurectFree(engine::Action<>) {
    Note("DeathWindow.ShowButtonRessurectFree");
}

void PlayerDeathServices::ShowRessWindow(bool withFree) {
    Note(std::string("DeathWindow.ShowRessWindow(") + (withFree ? "true" : "false") + ")");
}

void PlayerDeathServices::ShowGamePlay() {
    Note("ShowWindow<GamePlayWindow>");
    // The heads-up display is shown exclusively, so showing it also counts as closing the death
    // window.
    open_ = false;
}

void PlayerDeathServices::ShowADSVideo(engine::Action<bool> paid) {
    Note("AdsTPManager.ShowADSVideo: no video is loaded");
    // Deferred so that the answer never arrives inside this call. The lambda holds its own copy of
    // the action, and an empty action is skipped.
    IApplication::Current().DeferredInvoke([paid] {
        if (paid) paid(false);
    });
}

void PlayerDeathServices::SendDead(int status, engine::Action<> stored) {
    PlayerEntityOperator::SendDead(status, std::move(stored));
}

void PlayerDeathServices::SendPosition(const engine::Vector3& position) {
    PlayerEntityOperator::SendPosition(position);
}

void PlayerDeathServices::SendHealth(int percent) {
    PlayerEntityOperator::SendHealth(percent);
}

void PlayerDeathServices::DeathPenalty() {
    PlayerEntityOperator::DeathPenalty();
}

bool PlayerDeathServices::IsNet() const {
    return PlayerEntityOperator::IsNet;
}

void PlayerDeathServices::Disconnect(engine::Action<> disconnected) {
    RoomServiceManager::Disconnect(std::move(disconnected));
}

std::optional<WorldEntry::Destination> PlayerDeathServices::ResetMainCheckPointAfterDead() {
    return Singleton<WorldEntryExecutor>::Current().worldEntry().ResetMainCheckPointAfterDead();
}

}  // namespace tharnvale
