/*
 * Feeds raw key, mouse and pad input to the desktop input system and checks, as an ordered list of
 * strings, what comes out. Two kinds of output share that list: events of the hub, written by
 * handlers the fixture subscribes, and taps on the display's buttons, written by recorder
 * components on them. Tap and Click empty the list, hold the input for one frame, let it go for
 * another and return what was written, so a comparison also catches an event too many or out of
 * order. The later tests cover holding the cursor, turning the camera and movement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "engine/input/input.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/camera_input/controls/touch_zone_rotation.h"
#include "game/camera_input/desktop_input_system.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale::testing {
namespace {

using engine::Vector2;

// Writes "tap PATH" when a widget is pressed, released and clicked, as a tap does.
class TapRecorder final : public engine::Component, public engine::UIEventReceiver {
public:
    std::vector<std::string>* sink = nullptr;
    std::string path;
    void OnPress(bool down) override { steps += down ? "p" : "r"; }
    void OnClick() override {
        steps += "c";
        // A proper tap is press, release, click, so `steps` reads "prc" and stays out of the text;
        // another order is spelled out, as in "tap Herb (c)" for a click alone, and fails the
        // comparison.
        if (sink) sink->push_back("tap " + path + (steps == "prc" ? "" : " (" + steps + ")"));
        steps.clear();
    }
    // The calls since the last click. Only OnClick clears it, so a press that ends without a click
    // shows up in the next tap, as "prprc".
    std::string steps;
};

// A 1920 x 1080 screen with the heads-up display's buttons (the herb's at the left edge, the
// others without a place on screen), a camera-drag zone over the right half, and the hub's
// events written down in order beside the taps.
class DesktopControls : public CameraFixture {
protected:
    DesktopControls() : hub(Singleton<InputWrapper>::Current()) {
        engine.System<engine::UIEvents>();
        engine::SceneObject& rootObject = engine.CreateObject("UIRoot");
        root = rootObject.AddComponent<engine::UIRoot>();
        hud = &engine.CreateObject("GamePlayWindow", &root->transform());
        hud->AddComponent<engine::UIPanel>();
        Placed("DragZone", {1440, 540}, {960, 1080})->AddComponent<TouchZoneRotation>();
        // Placed before the loop below, so that Button finds this "Herb" by name and puts the
        // recorder on it; the other way round there would be two, and the one on screen would
        // record nothing.
        Placed("Herb", {100, 540}, {100, 100});
        for (const HudKey& k : DesktopInputSystem::HudKeys())
            if (k.widgetPath != DesktopInputSystem::kPromptPath) Button(std::string(k.widgetPath));
        engine::SceneObject& panel = engine.CreateObject("popPanel", &hud->transform());
        // The hidden prompt is the first child, so a system that took the first one rather than
        // the one showing would be found out.
        Recorder(engine.CreateObject("Hidden", &panel.transform()), "prompt hidden")
            ->SetActive(false);
        Recorder(engine.CreateObject("Shown", &panel.transform()), "prompt shown");
        hub.DeltaPosition += [this](float f, float s) {
            // Written in tenths, cut to whole numbers: a forward value of 0.5 gives "move 5 0".
            events.push_back("move " + std::to_string(int(f * 10)) + " " +
                             std::to_string(int(s * 10)));
        };
        hub.Dodge += [this] { events.push_back("dodge"); };
        hub.SpamAttack += [this] { events.push_back("attack"); };
        hub.BlockShieldChanged += [this] { events.push_back("block"); };
        hub.WantSwapWeapon += [this] { events.push_back("swap"); };
        hub.Sprint += [this](bool on) { events.push_back(on ? "sprint" : "stop"); };
        hub.LockTarget = [this] { events.push_back("lock"); };
        hub.Add<DesktopInputSystem>();
        hub.EnableExecuteSystem = true;
        // A spot over the open world: the herb covers x 50 to 150 and the drag zone 960 to 1920.
        input().SetMousePosition({500, 540});
        Steps(1);
    }
    engine::SceneObject* Recorder(engine::SceneObject& o, const std::string& path) {
        auto* r = o.AddComponent<TapRecorder>();
        r->sink = &events;
        r->path = path;
        return &o;
    }
    // Walks a path such as "Spells/Spell0" down from the display, entering the child of that name
    // or making one where there is none, so paths with a common start share their parent.
    engine::SceneObject* Button(const std::string& path) {
        engine::SceneObject* at = hud;
        size_t from = 0;
        while (from <= path.size()) {
            const size_t slash = path.find('/', from);
            // On the last part `slash` is npos, so the length asked for is more than is left and
            // substr stops at the end of the path.
            const std::string name = path.substr(from, slash - from);
            engine::SceneObject* next = nullptr;
            for (engine::Transform* t : at->transform().children())
                if (t->gameObject().name() == name) next = &t->gameObject();
            at = next ? next : &engine.CreateObject(name, &at->transform());
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        // A second call with the same path must not add another recorder, which would write each
        // tap twice.
        if (!at->GetComponent<TapRecorder>()) Recorder(*at, path);
        return at;
    }
    engine::SceneObject* Placed(const std::string& name, Vector2 screen, Vector2 size) {
        engine::SceneObject& o = engine.CreateObject(name, &hud->transform());
        o.transform().SetLocalPosition(engine::Vector3(root->ScreenToUI(screen)));
        o.AddComponent<engine::UIWidget>()->SetSize(size);
        o.AddComponent<engine::UICollider>();
        return &o;
    }
    engine::Input& input() { return engine.System<engine::Input>(); }
    // One frame with the key down, one with it up; what it caused.
    std::vector<std::string> Tap(const std::string& key, bool pad) {
        events.clear();
        pad ? input().SetGamepadButton(key, true) : input().SetKey(key, true);
        Steps(1);
        pad ? input().SetGamepadButton(key, false) : input().SetKey(key, false);
        Steps(1);
        return events;
    }
    std::vector<std::string> Click(Vector2 at, int button = 0) {
        events.clear();
        input().SetMousePosition(at);
        input().SetMouseButton(button, true);
        Steps(1);
        input().SetMouseButton(button, false);
        Steps(1);
        return events;
    }

    InputWrapper& hub;
    engine::UIRoot* root = nullptr;
    engine::SceneObject* hud = nullptr;
    std::vector<std::string> events;
};

using Seen = std::vector<std::string>;

// The mapping: input -> what the hub (or the display's button) sees.
TEST_F(DesktopControls, EachKeyAndPadButtonReachesItsAction) {
    struct Case {
        const char* input;
        bool pad;
        Seen seen;
    };
    // The pad's button 1 is the one row with two events: held for a single frame it counts as a
    // short tap, and the hub sees Sprint with false ("stop") before the dodge, without a "sprint"
    // ahead of them.
    const Case cases[] = {
        {"Space", false, {"dodge"}},
        {"Q", false, {"lock"}},
        {"Tab", false, {"swap"}},
        {"Alpha1", false, {"tap Spells/Spell0"}},
        {"Alpha2", false, {"tap Spells/Spell1"}},
        {"Alpha3", false, {"tap Spells/Spell2"}},
        {"Alpha4", false, {"tap Spells/changeRow"}},
        {"R", false, {"tap Herb"}},
        {"E", false, {"tap prompt shown"}},
        {"I", false, {"tap Menu/Inventory"}},
        {"C", false, {"tap Menu/Stats"}},
        {"K", false, {"tap Menu/Spells"}},
        {"Escape", false, {"tap Menu/Settings"}},
        {"9", true, {"lock"}},
        {"5", true, {"attack"}},
        {"1", true, {"stop", "dodge"}},  // a short tap dodges
        {"Y", true, {"swap"}},
        {"LeftShoulder", true, {"block"}},
        {"DPadLeft", true, {"tap Spells/Spell0"}},
        {"DPadUp", true, {"tap Spells/Spell1"}},
        {"DPadRight", true, {"tap Spells/Spell2"}},
        {"DPadDown", true, {"tap Spells/changeRow"}},
        {"X", true, {"tap Herb"}},
        {"A", true, {"tap prompt shown"}},
        {"Back", true, {"tap Menu/Inventory"}},
        {"LeftStick", true, {"tap Menu/Stats"}},
        {"Start", true, {"tap Menu/Settings"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tap(c.input, c.pad), c.seen) << c.input;
    // The pad by number as the back end also names it: button 1 is B.
    EXPECT_EQ(Tap("B", true), Seen{}) << "the name alone: the number drives the dodge";
}

TEST_F(DesktopControls, TheMouseAttacksOnTheWorldAndTheDragZoneButNotOnAButton) {
    EXPECT_EQ(Click({500, 540}), Seen{"attack"});     // nothing there
    EXPECT_EQ(Click({1440, 540}), Seen{"attack"});    // the camera-drag zone
    EXPECT_EQ(Click({100, 540}), Seen{"tap Herb"});   // a button
    EXPECT_EQ(Click({1440, 540}, 1), Seen{"block"});  // the right button's release
    // Over a button the right mouse button gives neither a block nor a tap.
    EXPECT_EQ(Click({100, 540}, 1), Seen{});
}

TEST_F(DesktopControls, AWorldClickHoldsTheCursorAndEscOrAWindowLetsItGo) {
    Click({100, 540});
    EXPECT_FALSE(input().cursorHeld()) << "a click on a button keeps the cursor free";
    Click({1440, 540});
    EXPECT_TRUE(input().cursorHeld());
    Tap("Escape", false);
    EXPECT_FALSE(input().cursorHeld());

    Click({500, 540});
    ASSERT_TRUE(input().cursorHeld());
    engine::SceneObject& banner = engine.CreateObject("PlaceName", &root->transform());
    banner.AddComponent<engine::UIPanel>();
    Steps(1);
    EXPECT_TRUE(input().cursorHeld()) << "a banner is no window";
    engine::SceneObject& window = engine.CreateObject("InventoryPopUp", &root->transform());
    window.AddComponent<engine::UIPanel>();
    engine::SceneObject& close = engine.CreateObject("Close", &window.transform());
    close.AddComponent<engine::UIWidget>()->SetSize({50, 50});
    close.AddComponent<engine::UICollider>();
    Steps(1);
    EXPECT_FALSE(input().cursorHeld());
    EXPECT_EQ(Tap("I", false), Seen{}) << "the display's keys wait while a window is open";
    Click({500, 540});
    EXPECT_FALSE(input().cursorHeld());
    // The window goes first, so that the switched-off display is the only thing left that can
    // refuse the hold.
    window.SetActive(false);
    hud->SetActive(false);
    Click({500, 540});
    EXPECT_FALSE(input().cursorHeld()) << "no display, no hold";
    EXPECT_EQ(Tap("R", false), Seen{});
}

TEST_F(DesktopControls, WhileHeldTheMouseTurnsTheCameraAsTheDragZoneWould) {
    Follow();
    Steps(2);
    Click({500, 540});
    ASSERT_TRUE(input().cursorHeld());
    const float yaw = camera->CameraTransform().eulerAngles().y;
    for (int i = 0; i < 10; ++i) {
        input().SetAxis(engine::InputAxes::MouseDeltaX, 40);
        Steps(1);
    }
    input().SetAxis(engine::InputAxes::MouseDeltaX, 0);
    Steps(5);
    // DeltaAngle takes the shorter way round, so a yaw that wraps from 0 to 350 counts as 10
    // degrees; the test asks for the size of the turn, not its direction.
    EXPECT_GT(std::fabs(engine::Mathf::DeltaAngle(yaw, camera->CameraTransform().eulerAngles().y)),
              5.0f);
}

TEST_F(DesktopControls, AnIdlePadLeavesTheKeyboardsMovementAlone) {
    events.clear();
    input().SetAxis(engine::InputAxes::Vertical, 1);
    Steps(3);
    // One move a frame, with no "move 0 0" from the resting pad in between, which would halt the
    // keyboard's movement.
    EXPECT_EQ(events, (Seen{"move 10 0", "move 10 0", "move 10 0"}));
    events.clear();
    input().SetAxis(engine::InputAxes::Vertical, 0);
    input().SetAxis(engine::InputAxes::VerticalJoyStick, 0.5f);
    Steps(1);
    input().SetAxis(engine::InputAxes::VerticalJoyStick, 0);
    Steps(3);
    // The frame of the change gives a zero move and a "stop" as the keyboard lets go, then the
    // pad's 0.5 as "move 5 0". The pad's return to rest is told once, although three more frames
    // run.
    EXPECT_EQ(events, (Seen{"move 0 0", "stop", "move 5 0", "move 0 0"}));
}

}  // namespace
}  // namespace tharnvale::testing
