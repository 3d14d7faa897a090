/*
 * Drives the settings window through its own tabs, buttons and sliders and checks where a choice
 * lands: in the player's local record, in the engine's quality values, or in the application of
 * the whole record. Most tests go from Open through Tab to a control and then read those places;
 * others fill the record and the engine first and check what the window shows. Closing the window
 * stores the record, which the tests read back. Record, quality values and application are shared
 * static state, so the fixture sets up what it needs.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "engine/core/platform.h"
#include "engine/ui/ui_slider.h"
#include "game/camera_input/controls/touch_zone_rotation.h"
#include "game/ui/windows/settings_operations.h"
#include "game/ui/windows/settings_tabs.h"
#include "game/ui/windows/settings_window.h"
#include "player_windows_fixture.h"

namespace tharnvale::testing {
namespace {

// Counts requests to apply the whole record, which tells the resolution and post effect buttons
// (one request) from the controls that only write their own field (none).
class CountingApplication final : public ISettingsApplication {
public:
    void ApplyApplicationSettings() override { ++applied; }
    int applied = 0;
};

class SettingsWindowTest : public PlayerWindowsTest {
protected:
    // Starting from 60 and 2 makes the 45 frames and the single skin weight expected further down
    // real changes and not leftovers.
    SettingsWindowTest() {
        ISettingsApplication::Set(&app);
        engine::Quality::SetTargetFrameRate(60);
        engine::Quality::SetSkinWeights(2);
    }
    // This body runs before the members are destroyed, so the static pointer is cleared while the
    // counting application still exists.
    ~SettingsWindowTest() override {
        ISettingsApplication::Set(nullptr);
        engine::Quality::SetTargetFrameRate(frameRate);
        engine::Quality::SetSkinWeights(skinWeights);
    }
    // Keeps the window for the other helpers, which dereference it; call this before Tab, Get,
    // Slide or Marked.
    SettingsWindow* Open() { return window = ui->ShowPopUp<SettingsWindow>(); }
    void Tab(const char* name) {
        Press(Find(*window, std::string("Tabs/Buttons/") + name)->GetComponent<SimpleTextButton>());
    }
    template <class C>
    C* Get(const std::string& path) {
        // A path that leads nowhere gives null, which Slide reports as a failure and Marked counts
        // as not marked.
        engine::SceneObject* o = Find(*window, "Tabs/" + path);
        return o ? o->GetComponent<C>() : nullptr;
    }
    // Lets go of a slider at a value, as the player does.
    void Slide(const std::string& path, float value) {
        engine::UISlider* slider = Get<engine::UISlider>(path);
        ASSERT_NE(slider, nullptr) << path;
        slider->Set(value, true);
        slider->onDragFinished.Raise();
    }
    // The choice in force is the button that can no longer be pressed, so the mark is read from
    // pressable.
    bool Marked(const std::string& path) {
        SimpleTextButton* b = Get<SimpleTextButton>(path);
        return b && !b->pressable();
    }
    PlayerData& Record() { return PlayerEntity::LocalConfig; }

    // Initialised before the constructor's body changes the engine, so these two hold the values
    // from before the test and the destructor can put them back.
    const int frameRate = engine::Quality::targetFrameRate();
    const int skinWeights = engine::Quality::skinWeights();
    CountingApplication app;
    SettingsWindow* window = nullptr;
};

// An empty effect means that only the record is checked.
struct ControlCase {
    const char* tab;
    const char* control;  // a slider when value >= 0, else a button
    float value;
    std::function<bool(const PlayerData&)> written;
    std::function<bool()> effect;
    int applications;  // of the whole record
};

TEST_F(SettingsWindowTest, EachControlWritesItsFieldAndTakesEffectAtOnce) {
    const ControlCase cases[] = {
        {"Sound",
         "Sound/SFX",
         0.3f,
         [](const PlayerData& r) { return r.sfxVolume == 0.3f; },
         {},
         0},
        {"Sound",
         "Sound/Music",
         0.6f,
         [](const PlayerData& r) { return r.musicVolume == 0.6f; },
         {},
         0},
        {"Sound",
         "Sound/Ambient",
         0.0f,
         [](const PlayerData& r) { return r.ambientVolume == 0.0f; },
         {},
         0},
        {"Sound",
         "Sound/Interface",
         1.0f,
         [](const PlayerData& r) { return r.interfaceVolume == 1.0f; },
         {},
         0},
        // Either speed slider writes both: the other from where it stands.
        {"Gameplay",
         "Gameplay/XcameraRotationSpeedSlider",
         0.0f,
         [](const PlayerData& r) {
             // The speed is the slider's position plus 0.1, so position 0 gives 0.1 and position 1
             // gives 1.1. Y is rebuilt from its own slider, hence the comparison within a rounding
             // margin.
             return r.XCameraRotationSpeed == 0.1f &&
                    std::fabs(r.YCameraRotationSpeed - 0.5f) < 1e-6f;
         },
         {},
         0},
        {"Gameplay",
         "Gameplay/YcameraRotationSpeedSlider",
         1.0f,
         [](const PlayerData& r) { return std::fabs(r.YCameraRotationSpeed - 1.1f) < 1e-6f; },
         {},
         0},
        {"Gameplay",
         "Gameplay/lockTargetButtons/0",
         -1,
         [](const PlayerData& r) { return !r.AutoLockCamera; },
         {},
         0},
        {"Quality", "Quality/qualityFPSButtons/2", -1,
         [](const PlayerData& r) { return r.CountMaxFps == 45; },
         [] { return engine::Quality::targetFrameRate() == 45; }, 0},
        {"Quality", "Quality/qualityAnimationButtons/0", -1,
         [](const PlayerData& r) { return r.BlendWeight == 1; },
         [] { return engine::Quality::skinWeights() == 1; }, 0},
        {"Quality",
         "Quality/screenResolutionButtons/3",
         -1,
         [](const PlayerData& r) { return r.Resolution == 3; },
         {},
         1},
        {"Quality",
         "Quality/postEffectProfiles/2",
         -1,
         [](const PlayerData& r) { return r.PostProccesing == 2; },
         {},
         1},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.control);
        // Reset before opening, because the window takes its marks and slider positions from the
        // record. The counter is cleared here too, so an application caused by opening or changing
        // tabs would also be counted.
        Record() = PlayerData();
        app.applied = 0;
        Open();
        Tab(c.tab);
        // Zero is a real slider position (Ambient and the X speed use it), so only a negative
        // value stands for a button.
        if (c.value >= 0)
            Slide(c.control, c.value);
        else
            Press(Get<SimpleTextButton>(c.control));
        EXPECT_TRUE(c.written(Record()));
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
        EXPECT_EQ(app.applied, c.applications);
        if (c.value < 0) {
            EXPECT_TRUE(Marked(c.control));
        }
        // Closed in each round so that the next case opens the window on its own fresh record.
        window->Close();
    }
}

TEST_F(SettingsWindowTest, MarksAndSlidersReadTheRecordAndTheEngineBack) {
    Record().sfxVolume = 0.25f;
    Record().XCameraRotationSpeed = 0.9f;
    Record().AutoLockCamera = false;
    Record().Resolution = 1;
    Record().PostProccesing = 0;
    // Only the engine's rate and weights are set, not CountMaxFps or BlendWeight in the record,
    // yet the marks expected below are those for 30 and 4: these two rows follow the engine.
    engine::Quality::SetTargetFrameRate(30);
    engine::Quality::SetSkinWeights(4);
    Open();
    EXPECT_FLOAT_EQ(Get<engine::UISlider>("Sound/SFX")->value(), 0.25f);
    EXPECT_TRUE(Active(*window, "Tabs/Sound"));
    EXPECT_FALSE(Active(*window, "Tabs/Quality"));
    Tab("Gameplay");
    EXPECT_FALSE(Active(*window, "Tabs/Sound"));
    // The same offset read backwards: a speed of 0.9 puts the slider at 0.8.
    EXPECT_NEAR(Get<engine::UISlider>("Gameplay/XcameraRotationSpeedSlider")->value(), 0.8f, 1e-6f);
    EXPECT_TRUE(Marked("Gameplay/lockTargetButtons/0"));
    EXPECT_FALSE(Marked("Gameplay/lockTargetButtons/1"));
    Tab("Quality");
    const char* marked[] = {"screenResolutionButtons/1", "qualityFPSButtons/1",
                            "qualityAnimationButtons/2", "postEffectProfiles/0"};
    for (const char* path : marked) EXPECT_TRUE(Marked(std::string("Quality/") + path)) << path;
    EXPECT_FALSE(Marked("Quality/screenResolutionButtons/2"));
    EXPECT_FALSE(Marked("Quality/qualityFPSButtons/3"));
}

TEST_F(SettingsWindowTest, AValueNoControlOffersShowsClampedOrUnmarkedAndIsKept) {
    // Beyond the slider's end: it shows 1.0, but merely opening and closing the window must leave
    // 1.5 in the record.
    Record().musicVolume = 1.5f;
    Record().CountMaxFps = 50;
    // The frame rate marks are read from the engine, so 50 has to be set there as well for no
    // button to match.
    engine::Quality::SetTargetFrameRate(50);
    Record().Resolution = 7;
    Open();
    EXPECT_FLOAT_EQ(Get<engine::UISlider>("Sound/Music")->value(), 1.0f);
    Tab("Quality");
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Marked("Quality/qualityFPSButtons/" + std::to_string(i)));
        EXPECT_FALSE(Marked("Quality/screenResolutionButtons/" + std::to_string(i)));
    }
    window->Close();
    const std::optional<PlayerData> stored = PlayerEntity::StoredPlayerLocalConfigs();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->musicVolume, 1.5f);
    EXPECT_EQ(stored->CountMaxFps, 50);
    EXPECT_EQ(stored->Resolution, 7);
}

TEST_F(SettingsWindowTest, SpeedsReachTheDragZoneOnlyWhenThereIsOne) {
    Open();
    window->ChangeCameraRotationSpeed(0.3f, 0.4f);
    EXPECT_EQ(Record().XCameraRotationSpeed, 0.3f);
    EXPECT_EQ(TouchZoneRotation::CurrentTouchZone(), nullptr);
    // Adding the component is enough to make it the current zone; no frame has to run first.
    // Before that, the speeds went into the record alone.
    auto* zone = engine.CreateObject("DragZone").AddComponent<TouchZoneRotation>();
    ASSERT_EQ(TouchZoneRotation::CurrentTouchZone(), zone);
    window->ChangeCameraRotationSpeed(0.7f, 0.9f);
    EXPECT_EQ(zone->XCameraRotationSpeed, 0.7f);
    EXPECT_EQ(zone->YCameraRotationSpeed, 0.9f);
    // A volume type no slider has writes nothing.
    const PlayerData before = Record();
    window->ChangeVolume(7, 0.1f);
    EXPECT_EQ(Record(), before);
}

TEST_F(SettingsWindowTest, EveryClosingStoresTheRecordAStateChangeAsWell) {
    Open();
    window->ChangeFPSRate(20);
    window->Close();
    ASSERT_TRUE(PlayerEntity::StoredPlayerLocalConfigs());
    EXPECT_EQ(PlayerEntity::StoredPlayerLocalConfigs()->CountMaxFps, 20);
    Open();
    window->ChangeBlendWeight(4);
    // The second way to shut the window: nothing calls its Close here, and the record must be
    // stored all the same.
    ui->HideAll();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(PlayerEntity::StoredPlayerLocalConfigs()->BlendWeight, 4);
}

// Index 0 is the lobby's exit and index 1 the arena's. SetInGame is called on a window that is
// already open, so the swap has to show at once, without reopening.
TEST_F(SettingsWindowTest, InGameShowsTheArenasExitInPlaceOfTheLobbys) {
    Open();
    EXPECT_TRUE(window->btnsExit[0]->gameObject().activeSelf());
    EXPECT_FALSE(window->btnsExit[1]->gameObject().activeSelf());
    window->SetInGame(true);
    EXPECT_FALSE(window->btnsExit[0]->gameObject().activeSelf());
    EXPECT_TRUE(window->btnsExit[1]->gameObject().activeSelf());
}

}  // namespace
}  // namespace tharnvale::testing
