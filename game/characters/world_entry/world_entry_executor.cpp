/*
 * Pairs each state operation's name with the executor method that runs it, and replaces the held
 * world entry at Awake, so whatever was set on the entry before Awake is lost.
 */
#include "game/characters/world_entry/world_entry_executor.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace tharnvale {

std::span<const WorldEntryExecutor::Row> WorldEntryExecutor::StateOperations() {
    // The rows need static storage because the returned span only points at them; an ordinary
    // local array would be gone once the call returns.
    static constexpr Row rows[] = {
        {"EnterGameState", &WorldEntryExecutor::EnterGameState},
        {"LoginState", &WorldEntryExecutor::LoginState},
        {"LobbyState", &WorldEntryExecutor::LobbyState},
        {"CharacterCreationState", &WorldEntryExecutor::CharacterCreationState},
        {"NexusState", &WorldEntryExecutor::NexusState},
        {"OpenWorldState", &WorldEntryExecutor::OpenWorldState},
        {"SingleArenaState", &WorldEntryExecutor::SingleArenaState},
        {"ArenaOneXOneState", &WorldEntryExecutor::ArenaOneXOneState},
        {"DisconnectState", &WorldEntryExecutor::DisconnectState},
        {"Dispose", &WorldEntryExecutor::Dispose},
    };
    return rows;
}

void WorldEntryExecutor::Awake() {
    // The preview's gender comes from the run's seed.
    worldEntry_ = WorldEntry(gameObject().engine().options().seed);
}

ENGINE_COMPONENT(WorldEntryExecutor);

}  // namespace tharnvale
