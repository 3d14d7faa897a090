// The nine states' lists and steps, in order, over journal executors and fakes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/app_helper.h"
#include "game/app/sound/audio_manager.h"
#include "game/app/states/state_services.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/data/storages/game_data.h"
#include "world_state_fakes.h"

namespace tharnvale::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;
using Lines = std::vector<std::string>;

// The order in which most states are torn down: interface, camera, entities, and only then the
// move to the next state.
const Lines kStandardDispose = {"ui.Dispose", "camera.Dispose", "entities.Dispose", "next state"};

// Takes the first list by value, so joining onto a shared constant such as kStandardDispose leaves
// the constant as it was.
Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Everything after the first "loaded": the steps a state runs once its load completes.
Lines AfterLoad(const Lines& journal) {
    // Gives an empty list both when nothing follows "loaded" and when it never appears, so callers
    // that care check Loaded() first.
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == "loaded") return Lines(journal.begin() + i + 1, journal.end());
    return {};
}

// Each row is entered, its journal compared line by line, and then left, with a second comparison.
// The lists are exact: a step that is extra, lacking or out of order fails the row.
TEST_F(StatesOverFakes, EachStateRunsItsListsAndStepsInOrderAndLeavesThroughItsDisposePass) {
    struct Case {
        GameStates state;
        // Becomes progress.net. In a room, the open world and the hub disconnect before their
        // loader starts. On leaving, the open world disconnects once more, while the hub goes
        // straight to its dispose list.
        bool inRoom;
        // False only for EnterGameState, whose entry list ends without "loaded".
        bool completes;
        // Everything written between the change of state and an empty queue, both the load itself
        // and the steps that follow "loaded".
        Lines entry;
        // What is written from the request to leave onward. States with nothing to tear down here
        // go straight to "next state".
        Lines leaving;
    } cases[] = {
        {GameStates::EnterGameState,
         false,
         false,
         {"ui.EnterGameState", "loader.EnterGameState", "camera.EnterGameState",
          "entities.EnterGameState", "AdService.Initialize"},
         {"next state"}},
        {GameStates::LoginState,
         false,
         true,
         {"ui.LoginState", "loaded"},  // and the splash hidden: StartSceneTest
         {"next state"}},
        {GameStates::CharacterCreationState,
         false,
         true,
         {"ResetCharInfo", "loader.CharacterCreationState", "entities.CharacterCreationState",
          "camera.CharacterCreationState", "ui.CharacterCreationState", "loaded"},
         kStandardDispose},
        {GameStates::LobbyState,
         false,
         true,
         {"NewEmptyCharacter", "UploadCharList", "loader.LobbyState", "entities.LobbyState",
          "ui.LobbyState", "camera.LobbyState", "loaded", "SelectCharacterByIndex(0) of 2"},
         Join(kStandardDispose, {"Clear"})},
        {GameStates::OpenWorldState,
         false,
         true,
         {"loader.OpenWorldState", "UploadFull", "entities.OpenWorldState", "camera.OpenWorldState",
          "ui.OpenWorldState", "loaded", "REBUILDCharacter", "ExecuteRessurection(true)", "HP 64",
          "FirstPlay = false", "AdService.Load(rewarded)"},
         kStandardDispose},
        {GameStates::OpenWorldState,
         true,
         true,
         {"RoomServiceManager.Disconnect", "loader.OpenWorldState", "UploadFull",
          "entities.OpenWorldState", "camera.OpenWorldState", "ui.OpenWorldState", "loaded",
          "REBUILDCharacter", "ExecuteRessurection(true)", "HP 64", "FirstPlay = false",
          "AdService.Load(rewarded)"},
         Join({"RoomServiceManager.Disconnect"}, kStandardDispose)},
        {GameStates::NexusState,
         true,
         true,
         {"RoomServiceManager.Disconnect", "loader.NexusState", "UploadFull", "entities.NexusState",
          "camera.NexusState", "ui.NexusState", "loaded", "REBUILDCharacter",
          "ExecuteRessurection(true)", "ExecuteRessurection(true)", "HP 64",
          "AdService.Load(interstitial)"},
         kStandardDispose},
        {GameStates::SingleArenaState,
         false,
         true,
         {"loader.SingleArenaState", "UploadFull", "entities.SingleArenaState",
          "camera.SingleArenaState", "ui.SingleArenaState", "loaded", "REBUILDCharacter",
          "ExecuteRessurection(true)", "HP 64", "AdService.Load(interstitial)",
          "AdService.Load(rewarded)"},
         kStandardDispose},
        {GameStates::ArenaOneXOneState,
         false,
         true,
         {"loader.ArenaOneXOneState", "entities.ArenaOneXOneState", "camera.ArenaOneXOneState",
          "ui.ArenaOneXOneState", "loaded", "Invaded", "REBUILDCharacter",
          "ExecuteRessurection(false)"},
         Join({"RoomServiceManager.Disconnect"}, kStandardDispose)},
        {GameStates::DisconnectState,
         false,
         true,
         {"request LoginState", "loaded"},
         {"next state"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure; the suffix tells the two open world rows apart.
        SCOPED_TRACE(std::string(GameStateName(c.state)) + (c.inRoom ? " in a room" : ""));
        GameStateSwitcher::Init(nullptr);
        // Progress, death status and adverts are shared by all rows, so each is put back here;
        // otherwise a first-play flag cleared by one row would change the steps of the next.
        progress = FakeProgress();
        progress.net = c.inRoom;
        // -1 means no stored death, so these rows revive the character instead of applying a
        // death.
        states::World()._deadStatus = -1;
        FreshAdverts();
        // The journal is read from this log, so clearing it just before the change keeps the
        // set-up out of the comparison.
        log.Clear();

        Change(c.state);
        // Runs the queued steps; without it the journal would stop at the first step that waits
        // for the queue.
        app.Drain();
        EXPECT_THAT(Journal(), ElementsAreArray(c.entry)) << ::testing::PrintToString(log.texts());
        EXPECT_EQ(Loaded(), c.completes);

        // Cleared again so that the second comparison sees only the leaving steps.
        log.Clear();
        LeaveForNextState();
        app.Drain();
        EXPECT_THAT(Journal(), ElementsAreArray(c.leaving));
    }
}

// Stops between the disconnect and the queue run, on entry and again on leaving, to show that the
// next list does not start early. The table test above only sees the finished order.
TEST_F(StatesOverFakes, InRoomAWorldWaitsForTheRoomReportBeforeItsLoaderAndItsDisposeList) {
    progress.net = true;
    Change(GameStates::OpenWorldState);
    EXPECT_THAT(Journal(), ElementsAreArray(Lines{"RoomServiceManager.Disconnect"}));
    // A passing frame is not enough: the loader may start only when the queue delivers the room's
    // report.
    engine.Frame(0.01f);
    EXPECT_THAT(Journal(), ElementsAreArray(Lines{"RoomServiceManager.Disconnect"}));
    app.Drain();
    EXPECT_THAT(Journal(), Contains("loader.OpenWorldState"));
    // The second half is about leaving a world that has finished loading, so there is no point in
    // going on without that.
    ASSERT_TRUE(Loaded());

    log.Clear();
    LeaveForNextState();
    // The same wait on the way out: the interface, camera and entities stay up until the report is
    // delivered.
    EXPECT_THAT(Journal(), ElementsAreArray(Lines{"RoomServiceManager.Disconnect"}));
    app.Drain();
    EXPECT_THAT(Journal(),
                ElementsAreArray(Join({"RoomServiceManager.Disconnect"}, kStandardDispose)));
}

// Looks only at the steps after "loaded", varying the stored death, the first-play flag and the
// loaded video to show which of them each world heeds.
TEST_F(StatesOverFakes, InvadeRevivesOrAppliesTheStoredDeathAndShowsTheAdvertsOfItsWorld) {
    struct Case {
        const char* name;
        GameStates state;
        // -1 is alive and leads to a revival; 0 and 1 are passed on as DeadBy(0) and DeadBy(1).
        // The hub revives first and then applies the death, and the one-on-one arena does not
        // apply it at all.
        int deadStatus;
        // On a first entry the open world asks for no interstitial and clears the flag. The single
        // arena asks for one even then and leaves the flag set.
        bool firstPlay;
        // With a video already loaded the open world does not ask for a rewarded one again, so
        // that row ends at the interstitial.
        bool videoLoaded;
        Lines steps;
        // The flag as it must stand afterwards, which catches a world that clears it without being
        // meant to.
        bool firstPlayAfter;
    } cases[] = {
        {"open world, first entry, alive",
         GameStates::OpenWorldState,
         -1,
         true,
         false,
         {"REBUILDCharacter", "ExecuteRessurection(true)", "HP 64", "FirstPlay = false",
          "AdService.Load(rewarded)"},
         false},
        {"open world, later entry, killed, video loaded",
         GameStates::OpenWorldState,
         0,
         false,
         true,
         {"REBUILDCharacter", "DeadBy(0)", "HP 64", "AdService.Load(interstitial)"},
         false},
        {"open world, fell",
         GameStates::OpenWorldState,
         1,
         false,
         false,
         {"REBUILDCharacter", "DeadBy(1)", "HP 64", "AdService.Load(interstitial)",
          "AdService.Load(rewarded)"},
         false},
        {"single arena, first entry",
         GameStates::SingleArenaState,
         -1,
         true,
         false,
         {"REBUILDCharacter", "ExecuteRessurection(true)", "HP 64", "AdService.Load(interstitial)",
          "AdService.Load(rewarded)"},
         true},
        {"hub, killed",
         GameStates::NexusState,
         0,
         true,
         false,
         {"REBUILDCharacter", "ExecuteRessurection(true)", "DeadBy(0)", "HP 64",
          "AdService.Load(interstitial)"},
         true},
        {"one-on-one arena, killed",
         GameStates::ArenaOneXOneState,
         0,
         true,
         false,
         {"Invaded", "REBUILDCharacter", "ExecuteRessurection(false)"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStateSwitcher::Init(nullptr);
        progress = FakeProgress();
        progress.firstPlay = c.firstPlay;
        states::World()._deadStatus = c.deadStatus;
        FreshAdverts();
        // Done before the log is cleared, so that loading the video leaves no lines among the
        // expected steps.
        if (c.videoLoaded) LoadVideo();
        log.Clear();

        Change(c.state);
        app.Drain();
        // Without this a load that never completed would show up only as an empty list of steps.
        ASSERT_TRUE(Loaded());
        // The load completes before the state's own steps: the state machine subscribed first.
        EXPECT_THAT(AfterLoad(Journal()), ElementsAreArray(c.steps));
        EXPECT_EQ(progress.firstPlay, c.firstPlayAfter);
    }
}

// Holds the loader's report to look at the camera rig in the middle of a load, then lets the load
// finish and looks at the rig and the input switches at the end.
TEST_F(StatesOverFakes, TheWorldsTurnTheRigOffForTheirLoadAndOnWithInputAtTheEnd) {
    // Unset: the state leaves the flag as it was.
    struct Case {
        GameStates state;
        // The hub and character creation keep the rig on while they load; the lobby, the open
        // world and the single arena turn it off.
        bool rigDuringLoad;
        std::optional<bool> mouseTouch;
        std::optional<bool> inputSystem;
    } cases[] = {
        {GameStates::CharacterCreationState, true, true, false},
        {GameStates::LobbyState, false, false, std::nullopt},
        {GameStates::OpenWorldState, false, std::nullopt, true},
        {GameStates::SingleArenaState, false, std::nullopt, true},
        {GameStates::NexusState, true, std::nullopt, true},
    };
    CameraProccesor& rig = Singleton<CameraProccesor>::Current();
    InputWrapper& input = Singleton<InputWrapper>::Current();
    for (const Case& c : cases) {
        SCOPED_TRACE(GameStateName(c.state));
        GameStateSwitcher::Init(nullptr);
        progress = FakeProgress();
        // Turned on before each row, so a rig found off during the load was turned off by the
        // state itself.
        rig.Enable();
        // Starts each switch opposite to the expected value, so that it passes only if the state
        // really sets it. Expected true starts at false; an unset expectation starts at true and
        // must still be true at the end.
        const bool mouseBefore = !c.mouseTouch.value_or(false);
        const bool inputBefore = !c.inputSystem.value_or(false);
        input.EnableMouseTouch = mouseBefore;
        input.SetInputSystemEnabled(inputBefore);
        // The fake loader keeps its report back, so the queue runs dry with the state still
        // loading.
        loader.holds = true;
        Change(c.state);
        app.Drain();
        EXPECT_EQ(rig.Enabled(), c.rigDuringLoad);
        loader.holds = false;
        // Delivers the report held back above; the queue run after it carries the state through to
        // "loaded".
        loader.Report();
        app.Drain();
        ASSERT_TRUE(Loaded());
        EXPECT_TRUE(rig.Enabled());
        // An unset expectation falls back to the starting value, which turns the check into "left
        // alone".
        EXPECT_EQ(input.EnableMouseTouch, c.mouseTouch.value_or(mouseBefore));
        EXPECT_EQ(input.inputSystemEnabled(), c.inputSystem.value_or(inputBefore));
    }
}

// Starts both the music and the ambience before each change of state, then waits for the fades and
// reads what still sounds on each channel.
TEST_F(StatesOverFakes, TheLobbySilencesTheAmbienceAndTheWorldsButNotTheHubEndTheMusic) {
    // Holds just the two clips the rows play, and is made current before the audio manager is set
    // up.
    auto sounds = std::make_shared<AudioContainer>();
    sounds->audioClips = {"Brave", "Ambient_Forest"};
    GameData data;
    data.AudioContainer = sounds;
    GameData::SetCurrent(data);
    engine.System<engine::Audio>();
    AudioManager& audio = *engine.CreateObject("AudioManager").AddComponent<AudioManager>();
    audio.Init();
    // Reduces a source to its clip's key, or "-" when there is no source, it is stopped or it has
    // no clip, so a row can state silence as text.
    auto playing = [](const engine::AudioSource* s) {
        return s && s->isPlaying() && s->clip() ? s->clip()->key : "-";
    };
    struct Case {
        GameStates state;
        const char* ambience;
        const char* music;
    } cases[] = {
        {GameStates::LobbyState, "-", "Brave"},
        {GameStates::OpenWorldState, "Ambient_Forest", "-"},
        {GameStates::SingleArenaState, "Ambient_Forest", "-"},
        {GameStates::NexusState, "Ambient_Forest", "Brave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GameStateName(c.state));
        GameStateSwitcher::Init(nullptr);
        // Both are started again for every row, because the row before may have silenced either of
        // them.
        audio.PlayB("Brave");
        audio.PlayA("Ambient_Forest");
        // Waits until the cross-fade is over, but for no more than 300 frames of 0.01 s, three
        // seconds, so a fade that never ends cannot hang the test.
        for (int i = 0; i < 300 && audio.crossFading(); ++i) engine.Frame(0.01f);
        Change(c.state);
        app.Drain();
        ASSERT_TRUE(Loaded());
        // The music fades out over a second.
        for (int i = 0; i < 150; ++i) engine.Frame(0.01f);
        EXPECT_EQ(playing(audio.activeAmbient()), c.ambience);
        EXPECT_EQ(playing(audio.channelB()), c.music);
    }
    // The current data is shared by the process, so the two-clip catalogue is taken out again.
    GameData::SetCurrent({});
}

// A step run on an outside answer (the character list, the full load, the room report)
// starts nothing once its state has been left.
TEST_F(StatesOverFakes, AnAnswerThatArrivesAfterItsStateWasLeftStartsNothing) {
    struct Case {
        const char* name;
        GameStates state;
        // In these rows the queue is not run before leaving, so the room's report is still waiting
        // when the state goes.
        bool inRoom;
        // The fake keeps the character list's answer in pendingList until the test calls it.
        bool holdList;
        // The same for the full load, kept in pendingFull.
        bool holdFull;
        // Chooses how the answer comes late. False leaves the next step waiting in the queue; true
        // runs the queue first, so the state is waiting on the held answer itself.
        bool drainBeforeLeaving;
        Lines leaving;
        // Part of the log line that must name the step that was skipped, which shows that the late
        // answer arrived and was turned away.
        const char* skipped;
    } cases[] = {
        {"lobby, its list refresh still queued", GameStates::LobbyState, false, false, false, false,
         Join(kStandardDispose, {"Clear"}), "the character list refresh not run"},
        {"lobby, its list answered late", GameStates::LobbyState, false, true, false, true,
         Join(kStandardDispose, {"Clear"}), "the character list not run"},
        {"open world, Uploaded still queued", GameStates::OpenWorldState, false, false, false,
         false, kStandardDispose, "Uploaded not run"},
        {"open world, its full load answered late", GameStates::OpenWorldState, false, false, true,
         true, kStandardDispose, "Uploaded not run"},
        {"hub, its full load answered late", GameStates::NexusState, false, false, true, true,
         kStandardDispose, "Uploaded not run"},
        {"open world, the room reported late", GameStates::OpenWorldState, true, false, false,
         false, Join({"RoomServiceManager.Disconnect"}, kStandardDispose),
         "the data pass after the room disconnect not run"},
        {"single arena, the room reported late", GameStates::SingleArenaState, true, false, false,
         false, Join({"RoomServiceManager.Disconnect"}, kStandardDispose),
         "the data pass after the room disconnect not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStateSwitcher::Init(nullptr);
        progress = FakeProgress();
        progress.net = c.inRoom;
        progress.holdList = c.holdList;
        progress.holdFull = c.holdFull;
        Change(c.state);
        if (c.drainBeforeLeaving) app.Drain();
        // The state must still be in the middle of its load, or there would be no late answer to
        // test.
        ASSERT_FALSE(Loaded());
        log.Clear();

        LeaveForNextState();
        app.Drain();
        // Called after the state has been left and the queue run. Only the rows that held an
        // answer have something to call here.
        if (progress.pendingList) progress.pendingList();
        if (progress.pendingFull) progress.pendingFull();
        app.Drain();
        // Nothing but the leaving steps: a step of the old load set off by the answer would appear
        // as an extra line.
        EXPECT_THAT(Journal(), ElementsAreArray(c.leaving));
        EXPECT_TRUE(log.Contains(c.skipped));
        // The state that was moved to is still the current one after the late answer.
        EXPECT_EQ(Current()->VoidByState(), "DisconnectState");
    }
}

TEST_F(StatesOverFakes, TheEntityManagersReportAfterTheWorldWasLeftAdvancesNothing) {
    // Keeps back the entity manager's report, which stops the open world's load between its
    // entities and its camera.
    entities.holds = true;
    Change(GameStates::OpenWorldState);
    app.Drain();
    // Confirms that the load got as far as the entities, so the report sent later is the one the
    // load was waiting for.
    ASSERT_THAT(Journal(), Contains("entities.OpenWorldState"));
    log.Clear();
    entities.holds = false;
    LeaveForNextState();
    // Arrives after the request to leave, when the old load must no longer listen.
    entities.Report();
    app.Drain();
    // The camera comes right after the entities in this state's order, so its absence shows that
    // the load went no further.
    EXPECT_THAT(Journal(), Not(Contains("camera.OpenWorldState")));
    EXPECT_THAT(AfterLoad(Journal()), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tharnvale::testing
