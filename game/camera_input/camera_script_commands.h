#pragma once
// Script commands of the camera and the input hub:
//   expect-camera state NAME   the camera's state: CameraFreeState, CameraLockState,
//                              CameraLookAtPoint, CameraDeathState or none
// and the desktop's source (keyboard, mouse and gamepad, desktop_input_system.h), which the
// game's executable installs in the input hub of every scene that has one.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterCameraScriptCommands(engine::Engine& engine);
// The hub of each loaded scene gets a DesktopInputSystem unless it has a source already.
void InstallKeyboardInput(engine::Engine& engine);

}  // namespace tharnvale
