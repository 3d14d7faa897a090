#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/runner/runner.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "game/test_support/temp_profile.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale::testing {

// Puts up the purchase confirmation once the UI root is set up, as a vendor would.
class ConfirmationOpener : public engine::Component {
protected:
    void Start() override {
        UISingleton* ui = UISingleton::Current();
        ui->EnterGameState();
        ui->ShowPopUp<AcceptWindow>()->Show(
            "Buy Iron Sword for 120 gold?",
            [](bool yes) { engine::Log::Info(yes ? "bought" : "declined"); }, "Buy");
    }
};

namespace {

TEST(UIScriptedRun, OpensTheConfirmationPressesApplyAndSeesTheAnswer) {
    const TempProfile temp;
    const std::filesystem::path& dir = temp.path();
    std::ofstream(dir / "script.txt")
        << "frames 2\n"
           "check AcceptWindow/variantDva/Text text \"Buy Iron Sword for 120 gold?\"\n"
           "check AcceptWindow/variantDva/Apply/Label text Buy\n"
           "click AcceptWindow/variantDva/Apply\n"
           "frames 1\n"
           "expect-log bought\n"
           "check AcceptWindow active false\n";
    engine::RunOptions options;
    options.profileDir = (dir / "profile").string();
    options.scriptPath = (dir / "script.txt").string();
    options.quiet = true;
    engine::LogCapture log;
    const int code = engine::RunGame(options, [](engine::Engine& e) {
        e.System<engine::UIEvents>();
        engine::SceneObject& root = e.CreateObject("UIRoot");
        root.SetPersistent(true);
        root.AddComponent<engine::UIRoot>();
        root.AddComponent<engine::UICamera>();
        root.AddComponent<UISingleton>();
        root.AddComponent<ConfirmationOpener>();
    });
    EXPECT_EQ(code, engine::kExitOk) << ::testing::PrintToString(log.texts());
    EXPECT_FALSE(log.Contains("declined"));
}

}  // namespace
}  // namespace tharnvale::testing
