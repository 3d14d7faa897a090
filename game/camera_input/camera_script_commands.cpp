/*
 * Lets a script assert which state the camera is in, and gives the input hub of a loaded scene a
 * desktop source. One entry point hands the script driver a command together with its argument
 * check; the other adds an engine system that acts on scene loads.
 */
#include "game/camera_input/camera_script_commands.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/runner/script.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/desktop_input_system.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale {

namespace {

using engine::ScriptStep;
using Args = std::vector<std::string>;

constexpr const char* kStateNames[] = {"CameraFreeState", "CameraLockState", "CameraLookAtPoint",
                                       "CameraDeathState", "none"};

// Returns an empty string for good arguments and a message otherwise, so a misspelt state name is
// told apart from a failed expectation. It indexes a[0] and a[1] directly and relies on the
// two-argument limits given to Register.
std::string CheckExpectCamera(const Args& a) {
    if (a[0] != "state") return "expect-camera: the first word must be 'state', not '" + a[0] + "'";
    for (const char* name : kStateNames)
        if (a[1] == name) return {};
    return "expect-camera: no camera state is named '" + a[1] + "'";
}

ScriptStep ExpectCamera(engine::Engine& engine, const Args& a) {
    const CameraProccesor* camera = engine.FindFirst<CameraProccesor>(true);
    // "no camera" is not in kStateNames, so an absent camera fails the expectation for every
    // accepted name, "none" included.
    const std::string seen = camera ? camera->stateName() : "no camera";
    if (seen != a[1]) return ScriptStep::Fail("expected camera state " + a[1] + ", saw " + seen);
    return {};
}

class KeyboardInstaller final : public engine::EngineSystem {
public:
    explicit KeyboardInstaller(engine::Engine& engine) : engine_(engine) {}
    void SceneLoaded(const std::string&) override {
        InputWrapper* hub = engine_.FindFirst<InputWrapper>(true);
        if (hub && !hub->InputSystem) hub->Add<DesktopInputSystem>();
    }

private:
    engine::Engine& engine_;
};

}  // namespace

void RegisterCameraScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register(
        "expect-camera", 2, 2, [&engine](const Args& a) { return ExpectCamera(engine, a); },
        CheckExpectCamera);
}

void InstallKeyboardInput(engine::Engine& engine) {
    engine.System<KeyboardInstaller>();
}

}  // namespace tharnvale
