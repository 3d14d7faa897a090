/*
 * Runs whole games driven by a UI script and judges them by exit code and messages. Run() writes
 * the script to a temporary folder and passes it to RunGame with the UIScript scene;
 * TinyWindowOpener builds the window whose widgets the commands click, drag, type into and check.
 * A script that holds throughout ends with kExitOk, a check or action that fails during the run
 * with kExitFailure, and a malformed command with kExitBadArguments before the game starts.
 */
#include <gmock/gmock.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "build_paths.h"
#include "engine/core/component_registry.h"
#include "engine/runner/runner.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_templates.h"
#include "ui_fixture.h"

namespace engine::testing {

// Opens the tiny window under its root, as a window class would: Play writes to the status
// label and puts up the blocker; submitting the name shows it in the status label.
class TinyWindowOpener : public Component {
protected:
    void Start() override {
        UICallbackTable table;
        // The handlers are filed under names and the full table goes to Build. The two empty ones
        // do nothing when called; the tests read the slider's value straight from the widget.
        table.Add("OnPlay", [this] { Played(); })
            .Add("OnAnyControl", [] {})
            .Add("OnVolume", [] {})
            .Add("OnName",
                 [this] { Status().SetText(Find("Name").GetComponent<UIInput>()->text()); });
        // The handlers reach the widgets through window_, which is set only when Build returns, so
        // they must not fire during the build.
        window_ =
            gameObject().engine().System<UITemplates>().Build("TinyWindow", &transform(), table);
    }

private:
    // Paths start at the window, not the scene root. The result is used at once, so the path must
    // name a widget that exists in the template.
    SceneObject& Find(const char* path) const {
        return window_->transform().Find(path)->gameObject();
    }
    UILabel& Status() const { return *Find("Status").GetComponent<UILabel>(); }
    void Played() {
        // Counts before writing, so the first press shows "Played 1". The blocker goes up right
        // after, which is why a second click leaves the text as it is.
        Status().SetText("Played " + std::to_string(++plays_));
        Find("Blocker").SetActive(true);
    }
    Ref<SceneObject> window_;
    int plays_ = 0;
};
ENGINE_COMPONENT(TinyWindowOpener);

namespace {

using ::testing::HasSubstr;

// Gives each test its own folder for profile and script, and keeps the log so that it can be read
// after RunGame has returned.
class UIScriptRun : public ::testing::Test {
protected:
    UIScriptRun() {
        // A folder of its own: two checkouts running their tests at once never share one.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tharnvale-ui-script-XXXXXX").string();
        // mkdtemp makes the folder and writes its real name over the X's in this same string, so
        // `dir` can be set only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern);
        dir = pattern;
        options.profileDir = (dir / "profile").string();
        options.assetsDir = THARNVALE_TEST_DATA;
        options.startScene = "UIScript";
        options.quiet = true;
    }
    ~UIScriptRun() override { std::filesystem::remove_all(dir); }
    int Run(const std::string& script) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully on disk before RunGame reads it.
        std::ofstream(dir / "script.txt") << script;
        options.scriptPath = (dir / "script.txt").string();
        return RunGame(options, [](Engine& e) { e.System<UIEvents>(); });
    }
    std::filesystem::path dir;
    RunOptions options;
    LogCapture log;
};

TEST_F(UIScriptRun, PressesAButtonAndChecksWhatItChanged) {
    // The opening frame lets Start build the window before the first check. The click under the
    // blocker changes nothing, but typing and submitting still work with it up. The name is cut to
    // 12 characters, with the two-byte letter counted as one: cutting by bytes would lose the
    // final n.
    const int code =
        Run("frames 1\n"
            "check TinyWindow/Status text Ready\n"
            "check UIRoot/TinyWindow/PlayButton sprite button\n"
            "check TinyWindow/Blocker active false\n"
            "click TinyWindow/PlayButton\n"
            "check TinyWindow/Status text \"Played 1\"\n"
            "check TinyWindow/Blocker active true\n"
            "click TinyWindow/PlayButton\n"  // the blocker takes it now
            "check TinyWindow/Status text \"Played 1\"\n"
            "check TinyWindow/Volume value 0.5\n"
            "check TinyWindow/Status alpha 1\n"
            "check TinyWindow/PlayButton fill 1\n"
            "type TinyWindow/Name \"Bj\xC3\xB8rn the Unyielding\"\n"
            "submit TinyWindow/Name\n"
            "check TinyWindow/Status text \"Bj\xC3\xB8rn the Un\"\n");
    EXPECT_EQ(code, kExitOk) << ::testing::PrintToString(log.texts());
}

TEST_F(UIScriptRun, DragsASliderFromItsCentreAndHeldPressesMoveTheirTouch) {
    // The slider starts at 0.5, and 100 of 400 adds 0.25. The second drag is measured from the
    // slider's centre, where the press put the touch, and not from the value reached before: 200
    // to the left gives 0, whereas counting on from 0.75 would give 0.25.
    const int code =
        Run("frames 1\n"
            "drag TinyWindow/Volume 100 0\n"  // the track is 400 wide: a quarter further
            "check TinyWindow/Volume value 0.75\n"
            "press TinyWindow/Volume\n"
            "drag TinyWindow/Volume -200 0\n"
            "check TinyWindow/Volume value 0\n"
            "release TinyWindow/Volume\n");
    EXPECT_EQ(code, kExitOk) << ::testing::PrintToString(log.texts());
}

TEST_F(UIScriptRun, SlidesASliderToAValueAndToBothEndsExactly) {
    // All the slides share one run, so each starts from where the last one left the handle, and
    // the ends are reached from both directions.
    const int code =
        Run("frames 1\n"
            "slide TinyWindow/Volume 0.3\n"
            "check TinyWindow/Volume value 0.3\n"
            "slide TinyWindow/Volume 0\n"
            "check TinyWindow/Volume value 0\n"
            "slide TinyWindow/Volume 1\n"
            "check TinyWindow/Volume value 1\n"
            // A second slide on the same slider: the first let go.
            "slide TinyWindow/Volume 0.8\n"
            "check TinyWindow/Volume value 0.8\n");
    EXPECT_EQ(code, kExitOk) << ::testing::PrintToString(log.texts());
}

// A single script command and a part of the message it must produce.
struct FailCase {
    const char* script;
    const char* cause;
};

class UIScriptFailure : public UIScriptRun, public ::testing::WithParamInterface<FailCase> {};

TEST_P(UIScriptFailure, EndsTheRunWithStatusOneNamingTheWidget) {
    EXPECT_EQ(Run(std::string("frames 1\n") + GetParam().script + "\n"), kExitFailure);
    EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().cause))
        << ::testing::PrintToString(log.texts());
}

// These commands are well formed and fail only against the live window: a value differs from the
// one shown, the widget is missing, inactive or not pressed, or it lacks the part asked about.
// They count on the window's starting state, with the status at "Ready" and the volume at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Checks, UIScriptFailure,
    ::testing::Values(
        FailCase{
            "check TinyWindow/Status text Played",
            "script.txt:2: check TinyWindow/Status text: expected \"Played\", shows \"Ready\""},
        FailCase{"check TinyWindow/Volume value 0.2",
                 "check TinyWindow/Volume value: expected \"0.2\", shows \"0.5\""},
        FailCase{"check TinyWindow/Blocker active true",
                 "check TinyWindow/Blocker active: expected \"true\", shows \"false\""},
        FailCase{"check TinyWindow/Status sprite x", "the widget has no sprite or picture"},
        FailCase{"check TinyWindow/PlayButton fill 0.25",
                 "check TinyWindow/PlayButton fill: expected \"0.25\", shows \"1\""},
        FailCase{"check TinyWindow/Status fill 1", "fill: the widget has no sprite"},
        FailCase{"click TinyWindow/Nowhere", "click: no widget at 'TinyWindow/Nowhere'"},
        FailCase{"press TinyWindow/Blocker", "press: widget 'TinyWindow/Blocker' is not active"},
        FailCase{"release TinyWindow/PlayButton",
                 "release: 'TinyWindow/PlayButton' was not pressed"},
        FailCase{"slide TinyWindow/PlayButton 0.5", "slide: no slider at 'TinyWindow/PlayButton'"},
        FailCase{"type TinyWindow/Status hello", "type: no text input at 'TinyWindow/Status'"},
        FailCase{"check TinyWindow/PlayButton pressable false",
                 "check TinyWindow/PlayButton pressable: expected \"false\", shows \"true\""},
        FailCase{"check TinyWindow/Blocker pressable true",
                 "check TinyWindow/Blocker pressable: expected \"true\", shows \"false\""},
        FailCase{"check TinyWindow/Status pressable true", "pressable: the widget has no collider"},
        FailCase{"check TinyWindow/PlayButton position 0,200",
                 "check TinyWindow/PlayButton position: expected \"0,200\", shows \"0,-200\""}));

TEST_F(UIScriptRun, ChecksWhetherAWidgetTakesTouchesAndWhereItStands) {
    EXPECT_EQ(Run("frames 1\n"
                  "check TinyWindow/PlayButton pressable true\n"
                  "check TinyWindow/Blocker pressable false\n"
                  "check TinyWindow/PlayButton position 0,-200\n"
                  "check TinyWindow/Volume position 0.004,200\n"),
              kExitOk)
        << ::testing::PrintToString(log.texts());
}

// Arguments whose fault shows without the game are refused before it starts.
TEST_F(UIScriptRun, BadArgumentsAreRefusedBeforeTheRunWithFileAndLine) {
    // Some values are of the wrong kind, such as "high" for an alpha. Others look right but are
    // not allowed: 1.5 is a number, yet it is refused with the same message as "half".
    const FailCase cases[] = {
        {"check TinyWindow/Status colour x", "script.txt:2: check takes text, alpha, sprite"},
        {"check TinyWindow/Status alpha high", "script.txt:2: check TinyWindow/Status alpha needs"},
        {"check TinyWindow/PlayButton fill full",
         "script.txt:2: check TinyWindow/PlayButton fill needs"},
        {"check TinyWindow/Blocker active maybe", "script.txt:2: check TinyWindow/Blocker active"},
        {"drag TinyWindow/Volume 1 far", "script.txt:2: drag needs two numbers"},
        {"slide TinyWindow/Volume 1.5", "script.txt:2: slide TinyWindow/Volume takes a value"},
        {"slide TinyWindow/Volume half", "script.txt:2: slide TinyWindow/Volume takes a value"},
        {"check TinyWindow/PlayButton pressable maybe",
         "script.txt:2: check TinyWindow/PlayButton pressable takes true or false"},
        {"check TinyWindow/PlayButton position 0;1",
         "script.txt:2: check TinyWindow/PlayButton position takes X,Y"},
    };
    for (const FailCase& c : cases) {
        // Names the script in any failure, since all the cases share one loop.
        SCOPED_TRACE(c.script);
        ::testing::internal::CaptureStderr();
        // The message is looked for on stderr here and not in the captured log. Each capture has
        // to be collected before the next turn of the loop starts a new one.
        EXPECT_EQ(Run(std::string("frames 1\n") + c.script + "\n"), kExitBadArguments);
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.cause));
    }
}

}  // namespace
}  // namespace engine::testing
