/*
 * Drives the location controller through changes of game state on an engine stepped by hand,
 * counting the frames until it reports ready. A state call starts a task that loads the state's
 * scene, or keeps the one already there, and then calls the ready action. The controller's record
 * of the latest scene decides between the two, so several tests compare that record with the scene
 * the engine has active.
 */
#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "game/app/location_controller.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

class LocationControllerTest : public ::testing::Test {
protected:
    LocationControllerTest() {
        loader = engine.CreateObject("loader").AddComponent<LocationController>();
        // The loader has to outlive the scene changes it brings about itself, or it would never
        // report.
        loader->gameObject().SetPersistent(true);
        loader->SetOnReady([this] { ++reports; });
    }

    // Frames until the task reports, at most `limit`.
    int FramesToReport(int limit = 20) {
        // Counts from the reports already made, so the helper can be used several times in one
        // test.
        const int before = reports;
        for (int frame = 1; frame <= limit; ++frame) {
            engine.Frame(1.0f / 60.0f);
            if (reports > before) return frame;
        }
        // No report within the limit; no real frame count is negative.
        return -1;
    }

    // Declared before the engine, whose options come from it; it is therefore also destroyed after
    // the engine.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    LocationController* loader = nullptr;
    int reports = 0;
};

struct Transition {
    const char* name;
    // Plain functions rather than pointers to members: GCC's alignment check misreads the
    // object behind a member-pointer call made in a loop over a table.
    void (*first)(LocationController&);
    void (*second)(LocationController&);
    // Six frames when the scene is kept, seven when one has to be loaded.
    int secondFrames;
    const char* sceneAfter;
};

TEST_F(LocationControllerTest, TakesSixFramesKeepingItsSceneAndSevenLoadingOne) {
    const Transition transitions[] = {
        {"lobby after creation", [](LocationController& l) { l.CharacterCreationState(); },
         [](LocationController& l) { l.LobbyState(); }, 6, "CharacterCreation"},
        {"open world restart", [](LocationController& l) { l.OpenWorldState(); },
         [](LocationController& l) { l.OpenWorldState(); }, 6, "WorldScene"},
        {"open world to nexus", [](LocationController& l) { l.OpenWorldState(); },
         [](LocationController& l) { l.NexusState(); }, 7, "RefugeCursedHumans"},
        {"lobby back to login", [](LocationController& l) { l.LobbyState(); },
         [](LocationController& l) { l.EnterGameState(); }, 7, "EmptyScene"},
        {"arena to the one-on-one arena", [](LocationController& l) { l.SingleArenaState(); },
         [](LocationController& l) { l.ArenaOneXOneState(); }, 7, "Abyss"},
    };
    for (const Transition& t : transitions) {
        SCOPED_TRACE(t.name);
        t.first(*loader);
        // The first task must be finished before the second starts, or its report would be counted
        // as the second one's.
        ASSERT_GT(FramesToReport(), 0);
        t.second(*loader);
        EXPECT_EQ(FramesToReport(), t.secondFrames);
        EXPECT_EQ(loader->latestScene(), t.sceneAfter);
        EXPECT_EQ(engine.scenes().activeScene(), t.sceneAfter);
    }
}

TEST_F(LocationControllerTest, FirstStartUpLoadsTheEmptyScene) {
    // The record starts out empty, so even the empty scene counts as a change and takes the seven
    // frames of a load.
    EXPECT_EQ(loader->latestScene(), "");
    loader->EnterGameState();
    EXPECT_EQ(FramesToReport(), 7);
    EXPECT_EQ(engine.scenes().activeScene(), "EmptyScene");
}

TEST_F(LocationControllerTest, ARunningTaskReportsToTheReadyActionItStartedWith) {
    int newer = 0;
    loader->OpenWorldState();
    // Replaced while the task is running: the report must still go to the fixture's action, and
    // the new one must hear nothing.
    loader->SetOnReady([&] { ++newer; });
    EXPECT_EQ(FramesToReport(), 7);
    EXPECT_EQ(newer, 0);
}

TEST_F(LocationControllerTest, LoginStateReportsNothingAndLoadsNothing) {
    loader->LoginState();
    // Ten frames pass without a report, more than the seven a load takes.
    EXPECT_EQ(FramesToReport(10), -1);
    EXPECT_EQ(loader->latestScene(), "");
    EXPECT_EQ(loader->FindStateOperation("Dispose"), nullptr);
}

TEST_F(LocationControllerTest, AfterTheLoginScreenIsPutUpOutsideTheRecordIsTheEmptyScene) {
    loader->OpenWorldState();
    ASSERT_GT(FramesToReport(), 0);
    // The login scene is put up directly through the engine, past the controller. Without this
    // call the record would still say WorldScene, and the next open world would take six frames
    // and keep the login scene.
    loader->ForgetSceneBehindLogin();
    engine.scenes().LoadNow("LoginScene");
    loader->OpenWorldState();
    EXPECT_EQ(FramesToReport(), 7) << "the open world is loaded again over the login scene";
    EXPECT_EQ(engine.scenes().activeScene(), "WorldScene");
}

TEST(LocationControllerScenes, EveryStateSceneExistsAndAMissingOneIsNamedWithItsState) {
    TempProfile profile;
    engine::EngineOptions options = profile.Options();
    {
        // In a block of its own, so that this engine is gone before the second one is built.
        engine::Engine engine(options);
        for (int i = 0; i < kGameStateCount; ++i) {
            const auto scene = LocationController::SceneFor(static_cast<GameStates>(i));
            // A state may have no scene of its own; such states are passed over.
            if (scene) {
                EXPECT_TRUE(engine.scenes().SceneExists(*scene)) << *scene;
            }
        }
    }
    options.assetsDir = THARNVALE_TEST_DATA;
    engine::Engine bare(options);
    // Set up before the loader, which already names the absent scenes when it is created.
    engine::LogCapture log;
    auto* loader = bare.CreateObject("loader").AddComponent<LocationController>();
    EXPECT_TRUE(log.Contains("the scene 'WorldScene' of OpenWorldState is missing"));

    // At the load it is named again, and the task still reports after its frames.
    int reports = 0;
    loader->SetOnReady([&] { ++reports; });
    loader->OpenWorldState();
    // The same seven frames as a load that succeeds, so a scene that cannot be loaded does not
    // hold up the change of state.
    for (int frame = 0; frame < 7; ++frame) bare.Frame(1.0f / 60.0f);
    EXPECT_TRUE(log.Contains("cannot load the scene 'WorldScene' of OpenWorldState"));
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace tharnvale::testing
