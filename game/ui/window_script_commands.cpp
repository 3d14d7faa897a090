#include "game/ui/window_script_commands.h"

#include <string>
#include <vector>

#include "engine/runner/script.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

void RegisterWindowScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register(
        "show-window", 1, 1, [](const std::vector<std::string>& a) -> engine::ScriptStep {
            const std::optional<UIWindowEnum> window = WindowFromName(a[0]);
            if (!window) return engine::ScriptStep::Fail("show-window: no window '" + a[0] + "'");
            UISingleton* ui = UISingleton::Current();
            if (!ui) return engine::ScriptStep::Fail("show-window: no window manager");
            if (!ui->ShowWindow(*window))
                return engine::ScriptStep::Fail("show-window: '" + a[0] + "' cannot be built");
            return {};
        });
}

}  // namespace tharnvale
