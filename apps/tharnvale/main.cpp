// Tharnvale: the game's executable. Headless unless --window asks for the desktop window;
// see --help.

#include "engine/core/engine.h"
#include "engine/desktop/desktop_front_end.h"
#include "engine/nav/navigation.h"
#include "engine/runner/runner.h"
#include "engine/ui/ui_events.h"
#include "game/ai/ai_entity.h"
#include "game/ai/npc_script_commands.h"
#include "game/app/ads/ads_script_commands.h"
#include "game/app/sound/sound_script.h"
#include "game/app/state_script_commands.h"
#include "game/app/world_script_commands.h"
#include "game/camera_input/camera_script_commands.h"
#include "game/characters/demo/body_script_commands.h"
#include "game/characters/demo/entity_script_commands.h"
#include "game/characters/demo/movement_demo.h"
#include "game/characters/net/remote_script_commands.h"
#include "game/online/lobby_script_commands.h"
#include "game/online/online_script_commands.h"
#include "game/online/stream_script_commands.h"
#include "game/progression/player_script_commands.h"
#include "game/ui/creation/creation_script_commands.h"
#include "game/ui/window_script_commands.h"
#include "game/world/interactive_loot.h"

int main(int argc, char** argv) {
    return engine::RunGameMain(
        argc, argv,
        [](engine::Engine& engine) {
            // Pointer events reach the widgets, and scripts may press and check them.
            engine.System<engine::UIEvents>();
            tharnvale::RegisterStateScriptCommands(engine);
            // Adverts as the recording ad service answers them, and the run's own end.
            tharnvale::RegisterAdsScriptCommands(engine);
            // The camera's state for scripts; the keyboard and mouse drive the input hub.
            tharnvale::RegisterCameraScriptCommands(engine);
            tharnvale::InstallKeyboardInput(engine);
            // Walkers for the movement's scripted run; the sound manager's commands.
            tharnvale::RegisterMovementDemoCommands(engine);
            tharnvale::RegisterSoundScriptCommands(engine);
            // Sign-in, characters and tree checks of the online services.
            tharnvale::RegisterOnlineScriptCommands(engine);
            // The lobby's rooms, for a run that joins once others are in.
            tharnvale::RegisterLobbyScriptCommands(engine);
            // The room's streams: every peer's instance built here from the start.
            tharnvale::RegisterStreamScriptCommands(engine);
            // The player operations played offline: create, enter, trade, equip, level, die.
            tharnvale::RegisterPlayerScriptCommands(engine);
            // The creation screen's preview record.
            tharnvale::RegisterCreationScriptCommands(engine);
            tharnvale::RegisterWindowScriptCommands(engine);
            // Bodies built and dressed, and what is out of the pool.
            engine.System<tharnvale::BodyScriptCommands>();
            // Characters made and acting through the entity manager.
            engine.System<tharnvale::EntityScriptCommands>();
            // Other players' characters in a room.
            tharnvale::RegisterRemoteScriptCommands(engine);
            // Enemies are NPCs with brains; scripts make, hurt and check them. The navigation
            // exists from the start, so that every scene that loads gets its mesh.
            engine.System<engine::Navigation>();
            tharnvale::InstallNpcKinds();
            tharnvale::InstallLootBags();
            tharnvale::RegisterNpcScriptCommands(engine);
            // The world objects played as a player: walking, prompts, menus, barriers.
            tharnvale::RegisterWorldScriptCommands(engine);
        },
        engine::MakeDesktopFrontEnd);
}
