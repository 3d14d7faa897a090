/*
 * Hands the world code one static screens object and a teleport function that asks for the current
 * world entry at each call.
 */
#include "game/app/world_object_links.h"

#include "game/app/states/state_services.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/ui/world_object_screens.h"
#include "game/world/world_screens.h"

namespace tharnvale {

void InstallWorldObjectLinks() {
    static WorldObjectScreens screens;
    WorldScreens::Set(&screens);
    WorldTravel::Set([](int key) { return states::World().CurrentTeleport(key); });
}

}  // namespace tharnvale
