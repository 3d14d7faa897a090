/*
 * Runs the game loop through engine::RunGame with a script file written into a temporary profile,
 * then judges the run by its exit code, the captured log and the captured stderr. The first test
 * builds a UI root whose last component opens a purchase question; the script reads its texts,
 * presses the apply button and looks for the answer in the log. The second test starts one run per
 * check line and compares how a true check, a false one and a malformed one end.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/runner/runner.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/window_script_commands.h"

namespace tharnvale::testing {

// Puts up the purchase confirmation once the UI root is set up, as a vendor would.
class ConfirmationOpener : public engine::Component {
protected:
    // Uses the current UISingleton unchecked, so that component has to be on the scene first; the
    // setup below adds it to the same object just before this one.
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
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before RunGame opens it. Its first two frames give Start time to open the
    // window before anything is checked.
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
    // Has to exist before the run starts, since the answer is logged while RunGame is still
    // looping and is read here only after it returns.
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

struct SettingCheck {
    const char* line;
    int code;
    const char* says;  // on stderr for refused arguments, in the log for a failed run
};

TEST(UIScriptedRun, SettingAndQualityChecksRefuseUnknownNamesAndReportWhatTheyHold) {
    // A known name with the wrong value runs and fails: 30 is expected where a default record
    // holds 60. An unknown name, an odd third word or a value that is no number is refused as bad
    // arguments.
    const SettingCheck cases[] = {
        {"check-setting AutoLockCamera true", engine::kExitOk, ""},
        {"check-setting XCameraRotationSpeed 0.5004", engine::kExitOk, ""},
        {"check-setting CountMaxFps 30", engine::kExitFailure,
         "check-setting CountMaxFps: expected \"30\", holds \"60\""},
        {"check-setting sfxVolum 1", engine::kExitBadArguments,
         "no field 'sfxVolum' in the settings record (BlendWeight, CountMaxFps"},
        {"check-setting sfxVolume 1 kept", engine::kExitBadArguments,
         "the third word is 'stored' or nothing, got 'kept'"},
        {"check-quality fps 30", engine::kExitBadArguments, "no value 'fps' (targetFrameRate"},
        {"check-quality lodBias high", engine::kExitBadArguments, "lodBias needs a number"},
    };
    // The record is static and outlives a single test, so it is put back to its defaults; the
    // message with "60" depends on that.
    PlayerEntity::LocalConfig = PlayerData();
    for (const SettingCheck& c : cases) {
        SCOPED_TRACE(c.line);
        // A new directory for each case keeps one run's profile from reaching the next.
        const TempProfile temp;
        std::ofstream(temp.path() / "script.txt") << "frames 1\n" << c.line << "\n";
        engine::RunOptions options;
        options.profileDir = (temp.path() / "profile").string();
        options.scriptPath = (temp.path() / "script.txt").string();
        options.quiet = true;
        engine::LogCapture log;
        ::testing::internal::CaptureStderr();
        const int code =
            engine::RunGame(options, [](engine::Engine& e) { RegisterWindowScriptCommands(e); });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << err;
        // A case that expects success enters neither branch, so its exit code is the whole check.
        if (c.code == engine::kExitBadArguments) {
            EXPECT_THAT(err, ::testing::HasSubstr(c.says));
        } else if (c.code == engine::kExitFailure) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.says))
                << ::testing::PrintToString(log.texts());
        }
    }
}

}  // namespace
}  // namespace tharnvale::testing
