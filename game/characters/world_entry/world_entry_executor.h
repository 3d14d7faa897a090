#pragma once
// The entity manager's place in the state task lists, carrying its world entry: each state
// operation runs the world entry's method with the ready action this executor holds when
// the operation starts. It stands beside the entity manager until the manager takes these
// operations itself; the game states reach it as their entity-manager executor.

#include <span>

#include "game/base/singleton.h"
#include "game/base/state_task_executor.h"
#include "game/characters/world_entry/world_entry.h"

namespace tharnvale {

class WorldEntryExecutor final : public Singleton<WorldEntryExecutor>,
                                 public StateTaskExecutor<WorldEntryExecutor> {
public:
    static std::span<const Row> StateOperations();

    WorldEntry& worldEntry() { return worldEntry_; }

    void EnterGameState() { worldEntry_.EnterGameState(ReadyAction()); }
    void LoginState() { worldEntry_.LoginState(ReadyAction()); }
    void LobbyState() { worldEntry_.LobbyState(ReadyAction()); }
    void CharacterCreationState() { worldEntry_.CharacterCreationState(ReadyAction()); }
    void NexusState() { worldEntry_.NexusState(ReadyAction()); }
    void OpenWorldState() { worldEntry_.OpenWorldState(ReadyAction()); }
    void SingleArenaState() { worldEntry_.SingleArenaState(ReadyAction()); }
    void ArenaOneXOneState() { worldEntry_.ArenaOneXOneState(ReadyAction()); }
    void DisconnectState() { worldEntry_.DisconnectState(ReadyAction()); }
    void Dispose() { worldEntry_.Dispose(ReadyAction()); }

protected:
    void Awake() override;

private:
    WorldEntry worldEntry_;
};

}  // namespace tharnvale
