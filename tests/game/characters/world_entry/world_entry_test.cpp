/*
 * Drives WorldEntry through its states, teleports and saved positions and checks what it asks of
 * the rest of the game. WorldEntry reaches its surroundings through process-wide links, so
 * recorders for progress, characters and application are installed there and note calls as short
 * strings, which a test compares with an expected list. A world state works in two steps: it asks
 * for the death status, which the progress recorder holds back, and enters the character only when
 * the test answers. Links to a test's own recorders are cleared before those objects go.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/character_view_data_storage.h"
#include "game/data/storages/game_data.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

// Records the saves and the state requests of a teleport; answers the death status when
// the test says so.
class RecordingProgress final : public IPlayerProgress {
public:
    // Saves of all kinds go into one list, so a test checks their order as well as their values.
    std::vector<std::string> saved;
    int world = 0;
    int checkPoint = -1;
    engine::Action<int> pendingDeath;

    int activeScene() const override { return world; }
    // The active world changes at once, so a later activeScene() returns the new one. A teleport
    // that saved the scene first and compared the worlds afterwards would take each move for one
    // within the same world.
    void SetActiveScene(int w) override {
        world = w;
        saved.push_back("scene " + std::to_string(w));
    }
    int lstCheckPoint() const override { return checkPoint; }
    bool IsNet() const override { return false; }
    bool FirstPlay() const override { return false; }
    void SetFirstPlay(bool) override {}
    float CurrentHealthPercent() const override { return 100; }
    void SendPosition(const engine::Vector3& p) override {
        saved.push_back("position " + std::to_string(static_cast<int>(p.x)));
    }
    void SendHealth(int percent) override { saved.push_back("health " + std::to_string(percent)); }
    void SetLstChkPoint(int key) override { saved.push_back("last " + std::to_string(key)); }
    void CheckSendKcps(int key) override { saved.push_back("known " + std::to_string(key)); }
    std::optional<CharacterWrapperData> GetCurrentCharacterWrapper() const override {
        return CharacterWrapperData{};
    }
    // Kept rather than answered: the test decides when the answer comes, even after the state has
    // been left. A second request replaces the first.
    void GetStatusDead(engine::Action<int> answer) override { pendingDeath = std::move(answer); }
    void ResetCharInfo() override {}
    void NewEmptyCharacter() override {}
    void UploadCharList(engine::Action<> loaded) override { loaded(); }
    void SelectCharacterByIndex(int) override {}
    void Clear() override {}
    void UploadFull(engine::Action<> loaded) override { loaded(); }
    void REBUILDCharacter() override {}
};

// Notes the registry calls of the state methods and the world entry.
class RecordingCharacters final : public IWorldCharacters {
public:
    std::vector<std::string> calls;
    void ClearCharacters() override { calls.push_back("clear"); }
    void SetNpcAssets(std::shared_ptr<const NPCB>, std::shared_ptr<const NPCConstructor>) override {
        calls.push_back("npc assets");
    }
    engine::Transform* EnterMainCharacter(const std::string&, const CharacterWrapperData&,
                                          const engine::Vector3& position,
                                          const engine::Vector3&) override {
        calls.push_back("enter at " + std::to_string(static_cast<int>(position.x)));
        return nullptr;
    }
    engine::Transform* BuildPreviewCharacter(const std::string&, const CharacterWrapperData& look,
                                             const engine::Vector3& position) override {
        // The length of the position puts all three coordinates into one number: it prints 0 only
        // for a place less than one unit from the origin.
        calls.push_back("preview " + look.Name + " at " +
                        std::to_string(static_cast<int>(position.magnitude())));
        return nullptr;
    }
    void SetEntitiesTracking(int build) override {
        calls.push_back("tracking " + std::to_string(build));
    }
    engine::Transform* MainCharacterRoot() override { return nullptr; }
    void ExecuteRessurection(bool) override {}
    void DeadBy(int) override {}
    void SetHealthPercent(float) override {}
};

class RecordingApplication final : public IApplication {
public:
    std::vector<std::string> requests;
    void DeferredInvoke(engine::Action<> action) override { action(); }
    void AddNextState(GameStates s, bool nwm) override {
        // The suffix makes the flag visible. The expected lists carry none, so a teleport that
        // passed true would fail its test.
        requests.push_back(std::string(GameStateName(s)) + (nwm ? " force" : ""));
    }
    void RestartCurrentState() override { requests.push_back("restart"); }
};

// The provider is a lambda without captures and cannot hold the fixture, so it goes through this
// pointer, which each fixture aims at its own recorder.
RecordingApplication* application = nullptr;

class WorldEntryTest : public ::testing::Test {
protected:
    WorldEntryTest() {
        engine::Log::SetStderr(false);
        application = &app;
        IApplication::SetProvider([]() -> IApplication& { return *application; });
        WorldEntryLinks::SetProgress(&progress);
        SetPoints({{0, 0, "Ashen road", {-20, 0, 5}},
                   {0, 1, "Grove", {-110, 3, 55}},
                   {1, 10, "Refuge", {0, 0, 0}},
                   {7, 70, "Nowhere", {1, 1, 1}}});
    }
    ~WorldEntryTest() override {
        WorldEntryLinks::SetProgress(nullptr);
        GameData::SetCurrent(GameData{});
        engine::Log::SetStderr(true);
    }

    struct Point {
        int world;
        int key;
        std::string name;
        engine::Vector3 position;
    };
    static void SetPoints(const std::vector<Point>& points) {
        auto data = std::make_shared<SceneLocationData>();
        for (const Point& p : points) {
            TeleportPointData point;
            point.world = p.world;
            point.key = p.key;
            point.Name = p.name;
            point.position = p.position;
            // The camera's yaw repeats the key, so a test can tell whose camera was taken: point
            // 70 would turn it to 70, the first point to 0.
            point.cameraRotation = {15, static_cast<float>(p.key), 0};
            data->TeleportPointData.push_back(point);
        }
        GameData game;
        game.SceneLocationData = data;
        GameData::SetCurrent(game);
    }

    // Declared before the engine, whose options come from it. Members are built in this order and
    // destroyed in reverse, so the profile also outlives the engine.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    RecordingApplication app;
    RecordingProgress progress;
    WorldEntry entry;
};

TEST_F(WorldEntryTest, StateMethodsClearTheRegistryAndReportAsTheirStateNeeds) {
    // Plain functions rather than pointers to members, which the sanitizer build misreads.
    using Method = void (*)(WorldEntry&, const engine::Action<>&);
    struct Case {
        const char* name;
        Method method;
        std::vector<std::string> calls;  // after the death status, for the worlds
        // How often ready is called: once in each of these states except disconnect, which does
        // not report at all.
        int readies;
    } cases[] = {
        {"entry",
         [](WorldEntry& e, const engine::Action<>& r) { e.EnterGameState(r); },
         {"npc assets"},
         1},
        {"login", [](WorldEntry& e, const engine::Action<>& r) { e.LoginState(r); }, {"clear"}, 1},
        {"lobby", [](WorldEntry& e, const engine::Action<>& r) { e.LobbyState(r); }, {"clear"}, 1},
        {"dispose", [](WorldEntry& e, const engine::Action<>& r) { e.Dispose(r); }, {"clear"}, 1},
        {"disconnect",
         [](WorldEntry& e, const engine::Action<>& r) { e.DisconnectState(r); },
         {"clear"},
         0},
        {"one-on-one arena",
         [](WorldEntry& e, const engine::Action<>& r) { e.ArenaOneXOneState(r); },
         {},
         1},
        {"hub",
         [](WorldEntry& e, const engine::Action<>& r) { e.NexusState(r); },
         {"clear", "enter at -20", "tracking 0"},
         1},
        {"open world",
         [](WorldEntry& e, const engine::Action<>& r) { e.OpenWorldState(r); },
         {"clear", "enter at -20", "tracking 1", "fogs"},
         1},
        {"single arena",
         [](WorldEntry& e, const engine::Action<>& r) { e.SingleArenaState(r); },
         {"clear", "enter at -20", "tracking 2", "fogs"},
         1},
    };
    RecordingCharacters characters;
    WorldEntryLinks::SetCharacters(&characters);
    // The fog hook writes to the same list as the registry, so its place after the tracking call
    // is checked too.
    WorldEntry::SetPrepareFogs([&] { characters.calls.push_back("fogs"); });
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        characters.calls.clear();
        // A request left over from the row before would make this row look like a world state at
        // the check below.
        progress.pendingDeath = nullptr;
        camera.Enable();
        entry.resPosition = {-20, 0, 5};
        entry.camEuler = {15, 30, 0};
        int readies = 0;
        c.method(entry, [&] { ++readies; });
        if (progress.pendingDeath) {
            EXPECT_FALSE(camera.Enabled());
            EXPECT_EQ(readies, 0) << "waits for the death status";
            // The answer lets the state go on. Entering the character, placing the camera from
            // resPosition and camEuler, and calling ready all have to be done when this call
            // returns, since nothing else runs before the checks.
            progress.pendingDeath(1);
            EXPECT_EQ(entry._deadStatus, 1);
            EXPECT_FLOAT_EQ(camera.CameraTransform().position().x, -20.0f);
            EXPECT_FLOAT_EQ(camera.CameraTransform().eulerAngles().y, 30.0f);
        }
        EXPECT_EQ(characters.calls, c.calls);
        EXPECT_EQ(readies, c.readies);
    }
    // Both this hook and the link below refer to the local recorder, so they are removed before it
    // goes out of scope.
    WorldEntry::SetPrepareFogs(nullptr);
    WorldEntryLinks::SetCharacters(nullptr);
}

TEST_F(WorldEntryTest, ThePreviewIsTheFirstPresetOfAGenderDrawnFromTheRunsSeed) {
    auto view = std::make_shared<CharacterViewDataStorage>();
    CharacterWrapperData male, female;
    male.Name = "male";
    female.Name = "female";
    female.Gender = 1;
    // The second male preset has no name, so drawing it would give a preview line that the set at
    // the end does not contain.
    view->MaleCharacterPresets = {male, CharacterWrapperData{}};
    view->FemaleCharacterPresets = {female};
    CharacterStaticInfo::Init(nullptr, view, nullptr);
    RecordingCharacters characters;
    WorldEntryLinks::SetCharacters(&characters);
    auto previewOf = [&](std::uint64_t seed) {
        characters.calls.clear();
        int ready = 0;
        WorldEntry(seed).CharacterCreationState([&] { ++ready; });
        EXPECT_EQ(ready, 1);
        return characters.calls;
    };
    std::set<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        const std::vector<std::string> calls = previewOf(seed);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "clear");
        EXPECT_EQ(calls, previewOf(seed)) << "the same seed, the same preview";
        seen.insert(calls[1]);
    }
    // Comparing the whole set proves two things: each gender comes up within 16 seeds, and nothing
    // is shown but the first preset of each, placed at the origin.
    EXPECT_EQ(seen, (std::set<std::string>{"preview female at 0", "preview male at 0"}));
    WorldEntryLinks::SetCharacters(nullptr);
}

TEST(InsertPosition, ReadsTheSavedTextOrLeavesThePositionAsItWas) {
    // A saved text is three numbers parted by '?', each with an underscore as its decimal mark and
    // two digits after it: "-0_41" is -0.41, while "1_0" is a digit short and refused. Large
    // values are not refused for being wider than 32 bits, as 99999999999 is read, but the
    // 40-digit one, about 1.2e39, is past the range of a float.
    struct Case {
        const char* text;
        std::optional<engine::Vector3> read;
    } cases[] = {
        {"-0_41?1_29?-11_62", engine::Vector3{-0.41f, 1.29f, -11.62f}},
        {"0_41?-0_41?0_05", engine::Vector3{0.41f, -0.41f, 0.05f}},
        {"-1_00?12_50?-3_25", engine::Vector3{-1.0f, 12.5f, -3.25f}},
        {"0_00?0_00?0_00", engine::Vector3{0, 0, 0}},
        {"-0_00?-0_05?7_09", engine::Vector3{0, -0.05f, 7.09f}},
        {"1_00?2_00", std::nullopt},
        {"1_00?2_00?3_00?4_00", std::nullopt},
        {"1.00?2_00?3_00", std::nullopt},
        {"1_0?2_00?3_00", std::nullopt},
        {"a_00?2_00?3_00", std::nullopt},
        {"1_00?2_00?--3_00", std::nullopt},
        {"", std::nullopt},
        {"99999999999_00?0_00?0_00", engine::Vector3{99999999999.0f, 0, 0}},
        {"1234567890123456789012345678901234567890_00?0_00?0_00", std::nullopt},
    };
    engine::Log::SetStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WorldEntry entry;
        // No row reads these values, so a refused text that had already written one coordinate
        // would be noticed.
        entry.resPosition = {7, 8, 9};
        engine::LogCapture log;
        EXPECT_EQ(entry.InsertPosition(c.text), c.read.has_value());
        const engine::Vector3 expected = c.read.value_or(engine::Vector3{7, 8, 9});
        EXPECT_FLOAT_EQ(entry.resPosition.x, expected.x);
        EXPECT_FLOAT_EQ(entry.resPosition.y, expected.y);
        EXPECT_FLOAT_EQ(entry.resPosition.z, expected.z);
        if (!c.read) {
            EXPECT_TRUE(log.Contains(std::string("'") + c.text + "'"));
        }
    }
    engine::Log::SetStderr(true);
}

TEST_F(WorldEntryTest, TeleportsSaveThePointAndRequestTheWorldsState) {
    struct Case {
        const char* name;
        int startWorld;
        int key;
        bool accepted;
        std::vector<std::string> saved;
        std::vector<std::string> requests;
        const char* logged;
    } cases[] = {
        {"same world",
         0,
         1,
         true,
         {"scene 0", "position -110", "health 100", "last 1", "known 1"},
         {"restart"},
         "Grove"},
        {"other world",
         0,
         10,
         true,
         {"scene 1", "position 0", "health 100", "last 10", "known 10"},
         {"NexusState"},
         "Refuge"},
        {"unknown key takes the first point",
         1,
         99,
         true,
         {"scene 0", "position -20", "health 100", "last 0", "known 0"},
         {"OpenWorldState"},
         "no teleport point has the key 99"},
        {"a world outside 0..2", 0, 70, false, {}, {}, "key 70 refused"},
    };
    // The stored world picks the request. Point 1 lies in world 0, where the player already is, so
    // the state is restarted; point 10 lies in world 1 and asks for NexusState; coming from world
    // 1 to world 0 asks for OpenWorldState. A refusal leaves both lists empty, so the world has to
    // be checked before the first save.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.saved.clear();
        app.requests.clear();
        progress.world = c.startWorld;
        engine::LogCapture log;
        EXPECT_EQ(entry.CurrentTeleport(c.key), c.accepted);
        EXPECT_EQ(progress.saved, c.saved);
        EXPECT_EQ(app.requests, c.requests);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    // Both values are left from the third row, which took the first point. The refused key 70 came
    // after it and changed neither, or they would read "Nowhere" and 70.
    EXPECT_EQ(entry.showNameLoc, "Ashen road");
    EXPECT_FLOAT_EQ(entry.camEuler.y, 0.0f);
}

TEST_F(WorldEntryTest, WithoutPointsATeleportSavesNothingAndNamesTheKey) {
    // With an empty list even the fallback to the first point has nothing to take, so the teleport
    // is refused.
    SetPoints({});
    engine::LogCapture log;
    EXPECT_FALSE(entry.CurrentTeleport(3));
    EXPECT_TRUE(progress.saved.empty());
    EXPECT_TRUE(app.requests.empty());
    EXPECT_TRUE(log.Contains("teleport to key 3 refused: there are no teleport points"));
}

TEST_F(WorldEntryTest, TheReturnAfterDeathTeleportsToTheLastCheckPoint) {
    // The move is saved at once; the state is the caller's to request, after it has stored
    // the character alive, so no request is made here.
    progress.checkPoint = 10;
    progress.world = 1;
    std::optional<WorldEntry::Destination> to = entry.ResetMainCheckPointAfterDead();
    ASSERT_TRUE(to);
    EXPECT_EQ(to->state, GameStates::NexusState);
    // Within the same world the state is still named rather than turned into a restart; the flag
    // leaves that choice to the caller.
    EXPECT_TRUE(to->sameWorld);
    EXPECT_TRUE(app.requests.empty());

    // A stored check point no point carries takes the first point, named in a warning.
    progress.checkPoint = 55;
    engine::LogCapture log;
    to = entry.ResetMainCheckPointAfterDead();
    ASSERT_TRUE(to);
    EXPECT_EQ(to->state, GameStates::OpenWorldState);
    // The first return left the active world at 1 and the fallback point lies in world 0, so this
    // one does change worlds.
    EXPECT_FALSE(to->sameWorld);
    EXPECT_TRUE(app.requests.empty());
    EXPECT_EQ(entry.showNameLoc, "Ashen road");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no teleport point has the key 55"));
}

TEST_F(WorldEntryTest, WithoutAnAppearancePresetTheCreationScreenReportsWithAnError) {
    CharacterStaticInfo::Init(nullptr, std::make_shared<CharacterViewDataStorage>(), nullptr);
    engine::LogCapture log;
    int ready = 0;
    // Ready must be called even without a preset, or whoever waits for the state would wait
    // forever.
    entry.CharacterCreationState([&] { ++ready; });
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no appearance preset 0 for gender"));
}

TEST_F(WorldEntryTest, ADeathStatusAnsweredAfterTheStateWasLeftBuildsNothing) {
    int ready = 0;
    entry.OpenWorldState([&] { ++ready; });
    ASSERT_TRUE(progress.pendingDeath);
    engine::Action<int> late = progress.pendingDeath;
    entry.Dispose([] {});
    // This answer belongs to a state that Dispose has ended. The callback has to notice that, or
    // it would enter a character after the registry was cleared; the status staying at -1 shows
    // that it stopped before storing anything.
    late(0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(entry._deadStatus, -1);

    // A request made after the dropped answer must still work, and its ready is the only one
    // counted.
    entry.NexusState([&] { ++ready; });
    progress.pendingDeath(1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(entry._deadStatus, 1);
}

}  // namespace
}  // namespace tharnvale::testing
