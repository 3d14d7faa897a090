/*
 * Loads the arena in two passes, then brings the player's character in. The data pass empties the
 * object pool before the loader runs, and Invade rebuilds the character before resurrecting it.
 */
#include "game/app/states/arena_one_x_one_state.h"

#include "engine/core/log.h"
#include "game/app/states/state_services.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {

void ArenaOneXOneState::OnDataLoad() {
    Singleton<EntityObjectsSystem>::Current().ClearPool();
    StartLoadPass(states::List("ArenaOneXOneState", {&states::Loader()}), DataLoaded);
}

void ArenaOneXOneState::OnLogicLoad() {
    // Subscribed before the pass starts, so that Invade is already listening whenever LogicLoaded
    // is raised.
    LogicLoaded.Subscribe(engine::Bind(this, &ArenaOneXOneState::Invade));
    StartLoadPass(
        states::List("ArenaOneXOneState", {&states::Entities(), &states::Camera(), states::UI()}),
        LogicLoaded);
}

void ArenaOneXOneState::Invade() {
    engine::Log::Info("Invaded");
    WorldEntryLinks::Progress().REBUILDCharacter();
    WorldEntryLinks::Characters().ExecuteRessurection(false);
}

void ArenaOneXOneState::Dispose() {
    states::RoomDisconnect(nullptr);
    StartDisposePass(states::StandardDisposeList());
}

}  // namespace tharnvale
