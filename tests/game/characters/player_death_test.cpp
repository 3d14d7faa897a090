// The player's character's death, its window's choices and its resurrection, over a
// recording of what the death asks of the windows, the saves and the room.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/player/player_death_services.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using Op = PlayerEntityOperator;
using Lines = std::vector<std::string>;

// Serves both as the current character's GUID and as the key the manager registers and removes the
// character by.
constexpr const char* kPlayerId = "7d1e0c52-5a3e-4c1e-9d55-3a9e51a7c0d4";

// Stands for the application: deferred work is held for the test, and state changes are written
// down without switching anything.
class QueuedApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override { queue.push_back(std::move(action)); }
    void AddNextState(GameStates s, bool) override {
        requests.push_back(std::string(GameStateName(s)));
    }
    void RestartCurrentState() override { requests.push_back("restart"); }
    void Drain() {
        while (!queue.empty()) {
            // The action is moved out and erased before it runs, because it may post another; the
            // push could reallocate the vector under a reference still in use. Work posted while
            // draining runs in the same drain.
            engine::Action<> next = std::move(queue.front());
            queue.erase(queue.begin());
            if (next) next();
        }
    }
    std::vector<engine::Action<>> queue;
    Lines requests;
};

// The provider lambda captures nothing and reads this pointer, so it must point at the current
// fixture's application before the game asks for one.
QueuedApplication* application = nullptr;

// Writes one journal line for a request and keeps its callback for the test to fire, so a test can
// compare the exact order of requests and choose when an answer arrives. Questions such as whether
// the window is open leave no line.
class RecordingDeathServices final : public IPlayerDeathServices {
public:
    void ShowDeathWindow() override {
        Note("window");
        open = true;
        // Opening drops choices armed earlier. A test can therefore tell a kept window from a
        // reopened one by whether Return is still there.
        returnAction = freeAction = ressAction = nullptr;
    }
    bool DeathWindowOpen() const override { return open; }
    void CloseDeathWindow() override {
        Note("close");
        // The armed actions stay stored after closing.
        open = false;
    }
    void ShowButtonReturn(engine::Action<> a) override {
        Note("return");
        returnAction = std::move(a);
    }
    void ShowButtonRessurect(engine::Action<> a) override {
        Note("resurrect");
        ressAction = std::move(a);
    }
    void ShowButtonRessurectFree(engine::Action<> a) override {
        Note("free");
        freeAction = std::move(a);
    }
    void ShowRessWindow(bool withFree) override { Note(withFree ? "row two" : "row one"); }
    void ShowGamePlay() override {
        Note("hud");
        // Going back to play also closes the window, without a "close" line.
        open = false;
    }
    bool VideoAdsBuilded() const override { return video; }
    void ShowADSVideo(engine::Action<bool> paid) override {
        Note("video");
        // Nothing more happens until the test calls this with true for a paid video or false for
        // an unpaid one.
        videoEnd = std::move(paid);
    }
    void SendDead(int status, engine::Action<> stored) override {
        // Noted before the answer, so the line is there even if the store never replies. The tests
        // see 0 for a kill, 1 for a fall and -1 for alive.
        Note("dead " + std::to_string(status));
        if (saveAtOnce)
            stored();
        else
            pendingSaves.push_back(std::move(stored));
    }
    void SendPosition(const engine::Vector3&) override { Note("position"); }
    void SendHealth(int percent) override { Note("health " + std::to_string(percent)); }
    void DeathPenalty() override { Note("penalty"); }
    bool IsNet() const override { return net; }
    void Disconnect(engine::Action<> done) override {
        Note("disconnect");
        // Leaving the room completes when the test calls this.
        disconnected = std::move(done);
    }
    std::optional<WorldEntry::Destination> ResetMainCheckPointAfterDead() override {
        Note("checkpoint");
        return destination;
    }

    // Presses a stored one-shot action as the window would: taken, cleared, run.
    static bool Press(engine::Action<>& slot) {
        // False for an empty slot, which is how a test shows that a choice worked once. The slot
        // is cleared before the action runs because the action may arm it again, as Return does in
        // a room; clearing it afterwards would wipe the new choice.
        if (!slot) return false;
        engine::Action<> a = std::move(slot);
        slot = nullptr;
        a();
        return true;
    }
    void AnswerSaves() {
        // The list is taken first, so a save requested by one of these answers waits for the next
        // call and does not grow the vector being walked.
        std::vector<engine::Action<>> due = std::move(pendingSaves);
        pendingSaves.clear();
        for (engine::Action<>& a : due) a();
    }
    int Count(const std::string& line) const {
        // Compares whole lines, so "dead 1" does not count "dead -1".
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    Lines journal;
    bool open = false;
    // The defaults are a video on offer, no room, saves answered at once and a return to the same
    // world. Fresh restores them, so a case must make its changes after calling it.
    bool video = true;
    bool net = false;
    bool saveAtOnce = true;
    std::optional<WorldEntry::Destination> destination =
        WorldEntry::Destination{GameStates::OpenWorldState, true};
    engine::Action<> returnAction, freeAction, ressAction, disconnected;
    engine::Action<bool> videoEnd;
    std::vector<engine::Action<>> pendingSaves;

private:
    void Note(std::string line) { journal.push_back(std::move(line)); }
};

class PlayerDeathTest : public EntityTest {
public:
    void SetUp() override {
        EntityTest::SetUp();
        application = &app;
        previousProvider =
            IApplication::SetProvider([]() -> IApplication& { return *application; });
        // Installed before the player is made, so the character's requests reach this record from
        // the start.
        PlayerDeathServices::Set(&services);
        MakePlayer();
    }
    void MakePlayer() {
        PlayerEntity::CurrentCharacter = CharInfo{};
        PlayerEntity::CurrentCharacter.GUID = kPlayerId;
        Op::CharacterCalcr().SetCharacteristics(
            CharCharacteristics(10, {20, 20, 20, 20, 20, 20, 20, 20}));
        player = manager->CreateControlledEntities<MainCharacterEntity>(
            kPlayerId,
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0)));
        // A fatal assertion leaves this helper alone; the calling test would still go on.
        ASSERT_NE(player, nullptr);
        player->SetStats();
        // SetStats comes first, since the fill reads the maximums; the character then starts at
        // full health.
        for (BaseTickElement& e : player->StatComponent.BaseTickElements) e.SetCurrent(e.Max());
    }
    // A new character and a clean record, for the next case of a table.
    void Fresh() {
        // The old character is removed and its deferred work drained before the records are
        // cleared; otherwise leftovers would show up in the next case's journal. The services
        // object is assigned in place, so the pointer installed in the set-up stays good.
        manager->RemoveControlledEntity(kPlayerId);
        app.Drain();
        app.requests.clear();
        services = RecordingDeathServices{};
        MakePlayer();
    }
    void TearDown() override {
        PlayerDeathServices::Set(nullptr);
        EntityTest::TearDown();
        // Drained after the base has torn down, so work posted during the tear-down still runs
        // while this application is the provided one; the previous provider comes back last.
        app.Drain();
        IApplication::SetProvider(previousProvider);
    }
    // Frames with the application's queue drained after each, as the game's loop does.
    void Run(float seconds, float dt = kStep) {
        // Rounds to the nearest frame. One second at 1/30 s should give 30 frames, but a quotient
        // of 29.999 cut short would give 29.
        const int n = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) {
            engine.Frame(dt);
            app.Drain();
        }
    }
    // Killed, stored, its window's choices shown.
    void KilledWithChoices() {
        player->ExecuteDeath();
        // The drain opens the window if the save was answered at once, and the run then passes the
        // choice delay by 0.1 s. With late saves this stops at the stored death, and the caller
        // must answer, drain and run again.
        app.Drain();
        Run(MainCharacterEntity::kDeathChoiceDelay + 0.1f);
    }

    QueuedApplication app;
    IApplication::Provider previousProvider = nullptr;
    RecordingDeathServices services;
    MainCharacterEntity* player = nullptr;
};

TEST_F(PlayerDeathTest, TheKilledFlowStoresOnceThenOffersItsChoicesAfterTheDelay) {
    struct Case {
        float dt;
        bool saveLate;
    };
    // Two frame lengths crossed with an immediate and a late save answer, so neither the order nor
    // the delay may depend on them.
    for (const Case& c : {Case{kStep, false}, Case{1.0f / 30.0f, false}, Case{kStep, true},
                          Case{1.0f / 30.0f, true}}) {
        SCOPED_TRACE(std::to_string(c.dt) + (c.saveLate ? " late" : " at once"));
        Fresh();
        services.saveAtOnce = !c.saveLate;
        player->ExecuteDeath();
        // Dropped while dead: the journal below still holds a single "dead 0".
        player->ExecuteDeath();  // a second signal while dead
        EXPECT_TRUE(player->dead);
        EXPECT_TRUE(player->cantControll);
        // Nothing shows before the store has answered and the answer has been posted once.
        EXPECT_EQ(services.journal, Lines{"dead 0"});
        if (c.saveLate) {
            // A full second without an answer shows nothing. The choice delay therefore counts
            // from the window and not from the death.
            Run(1.0f, c.dt);
            EXPECT_EQ(services.journal, Lines{"dead 0"});
            services.AnswerSaves();
        }
        EXPECT_EQ(services.journal, Lines{"dead 0"});
        app.Drain();
        EXPECT_EQ(services.journal, (Lines{"dead 0", "window"}));
        // Stops 0.1 s short of the delay and then goes 0.1 s past it; the margin is wider than the
        // longer frame of about 0.033 s.
        Run(MainCharacterEntity::kDeathChoiceDelay - 0.1f, c.dt);
        EXPECT_EQ(services.journal.size(), 2u);
        Run(0.2f, c.dt);
        // A killed character with a video on offer and no free rise used gets both choices, in row
        // two.
        EXPECT_EQ(services.journal, (Lines{"dead 0", "window", "free", "return", "row two"}));
    }
}

TEST_F(PlayerDeathTest, AFallWaitsItsFallAndOffersOnlyReturnWhateverElseStrikes) {
    for (const float dt : {kStep, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        Fresh();
        // The body entered a death zone.
        ASSERT_TRUE(player->SkinComponent && player->SkinComponent->DeadTrigger);
        // Calls the skin's trigger directly, in place of moving the body into a zone. The
        // character is then dying but not yet dead.
        player->SkinComponent->DeadTrigger();
        EXPECT_TRUE(player->Dying());
        EXPECT_FALSE(player->dead);
        // A kill, a death box and a second zone within the fall start no second death.
        Run(0.2f, dt);
        player->ExecuteDeath();
        player->SkinComponent->DeadTrigger();
        player->DeadBy(1);
        EXPECT_TRUE(services.journal.empty());
        // Brings the total to 0.5 s, by which time the fall has ended, been stored and opened the
        // window. The status is the fall's 1, not the 0 that the kill in between would have
        // stored.
        Run(0.3f, dt);
        EXPECT_EQ(services.journal, (Lines{"dead 1", "window"}));
        EXPECT_EQ(Singleton<CameraProccesor>::Current().stateName(), "CameraDeathState");
        Run(MainCharacterEntity::kDeathChoiceDelay + 0.1f, dt);
        // No free choice here although a video is available: a fall offers Return alone.
        EXPECT_EQ(services.journal, (Lines{"dead 1", "window", "return", "row one"}));
        EXPECT_EQ(services.Count("dead 1"), 1);
    }
}

TEST_F(PlayerDeathTest, ThePaidVideoRaisesInPlaceOnceAndTheNextDeathOffersReturnAlone) {
    KilledWithChoices();
    ASSERT_TRUE(services.freeAction);
    services.journal.clear();
    RecordingDeathServices::Press(services.freeAction);
    // Pressing starts the video and nothing else; the character rises when the video reports that
    // it was paid.
    EXPECT_EQ(services.journal, Lines{"video"});
    services.videoEnd(true);
    EXPECT_FALSE(player->Dying());
    EXPECT_FALSE(player->cantControll);
    EXPECT_TRUE(player->freeused);
    // The alive status is sent first, then the position and full health, and play is shown last.
    EXPECT_EQ(services.journal, (Lines{"video", "dead -1", "position", "health 100", "hud"}));
    // The save's answer is posted through the queue, so "close" needs a drain even with saves
    // answered at once.
    app.Drain();
    EXPECT_EQ(services.journal.back(), "close");  // once the alive status is stored

    Run(3);
    services.journal.clear();
    KilledWithChoices();
    // The free rise stays marked as used, so this kill gets Return alone though a video is still
    // available.
    EXPECT_EQ(services.journal, (Lines{"dead 0", "window", "return", "row one"}));
}

TEST_F(PlayerDeathTest, AVideoThatDoesNotPayShowsTheChoiceAgainAndLeavesTheCharacterDead) {
    KilledWithChoices();
    RecordingDeathServices::Press(services.freeAction);
    services.journal.clear();
    // An unpaid end shows the row again without reopening the window, which would have dropped
    // Return, and leaves the free rise unspent.
    services.videoEnd(false);
    EXPECT_TRUE(player->dead);
    EXPECT_FALSE(player->freeused);
    EXPECT_EQ(services.journal, Lines{"row two"});
    EXPECT_TRUE(services.returnAction);  // Return stays available
}

TEST_F(PlayerDeathTest, ReturnOfflinePaysOnceAndRequestsTheStateOnlyAfterTheAliveStatusIsStored) {
    struct Case {
        const char* name;
        std::optional<WorldEntry::Destination> to;
        Lines requests;
    };
    // The second value of the destination decides: true restarts the current state, false requests
    // the named one. A refused checkpoint also falls back to a restart.
    const Case cases[] = {
        {"same world", WorldEntry::Destination{GameStates::OpenWorldState, true}, {"restart"}},
        {"another world", WorldEntry::Destination{GameStates::NexusState, false}, {"NexusState"}},
        {"refused", std::nullopt, {"restart"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        services.destination = c.to;
        services.saveAtOnce = false;
        // With late saves this gets no further than the stored death. The answer, drain and second
        // run below bring the choices up.
        KilledWithChoices();
        services.AnswerSaves();
        app.Drain();
        Run(MainCharacterEntity::kDeathChoiceDelay + 0.1f);
        services.journal.clear();
        ASSERT_TRUE(RecordingDeathServices::Press(services.returnAction));
        // Outside a room Return is not armed again, so the penalty cannot be paid twice.
        EXPECT_FALSE(RecordingDeathServices::Press(services.returnAction));
        EXPECT_EQ(services.journal, (Lines{"penalty", "checkpoint", "dead -1"}));
        // The alive status is still unanswered, so draining must not request a state. Entering a
        // world earlier could find the death still stored and replay it.
        app.Drain();
        EXPECT_TRUE(app.requests.empty());
        services.AnswerSaves();
        app.Drain();
        EXPECT_EQ(app.requests, c.requests);
        app.requests.clear();
    }
}

TEST_F(PlayerDeathTest, ReturnInARoomTakesASecondPressThatLeavesTheRoomFirst) {
    // In a room the first press pays and arms Return again, and the second asks to leave.
    services.net = true;
    KilledWithChoices();
    services.journal.clear();
    ASSERT_TRUE(RecordingDeathServices::Press(services.returnAction));
    EXPECT_EQ(services.journal, (Lines{"penalty", "return"}));
    ASSERT_TRUE(RecordingDeathServices::Press(services.returnAction));
    // The second press adds no second penalty.
    EXPECT_EQ(services.journal, (Lines{"penalty", "return", "disconnect"}));
    EXPECT_TRUE(app.requests.empty());
    // The checkpoint is reset and the alive status sent once the room has been left. That save is
    // answered at once, so a single drain is enough to reach the restart.
    services.disconnected();
    app.Drain();
    EXPECT_EQ(services.journal,
              (Lines{"penalty", "return", "disconnect", "checkpoint", "dead -1"}));
    EXPECT_EQ(services.Count("penalty"), 1);
    EXPECT_EQ(app.requests, Lines{"restart"});
}

TEST_F(PlayerDeathTest, ARemovedCharactersRoutineAndChoicesDoNothing) {
    // Removed while its window waits for its choices: none appear.
    player->ExecuteDeath();
    app.Drain();
    // The window is already up, and the routine counting the delay must end with its character.
    manager->RemoveControlledEntity(kPlayerId);
    Run(MainCharacterEntity::kDeathChoiceDelay + 0.5f);
    EXPECT_EQ(services.journal, (Lines{"dead 0", "window"}));

    // Removed with its choices armed: pressing them does nothing.
    Fresh();
    services.net = true;
    KilledWithChoices();
    // Copies of the armed actions, as a window might still hold them after the character has gone.
    // They must notice the removal themselves, or a press would act on a character that no longer
    // exists.
    engine::Action<> ret = services.returnAction;
    engine::Action<> free = services.freeAction;
    manager->RemoveControlledEntity(kPlayerId);
    services.journal.clear();
    ret();
    free();
    EXPECT_TRUE(services.journal.empty());

    // Removed between a save and its answer: the answer does nothing either.
    Fresh();
    services.saveAtOnce = false;
    player->ExecuteDeath();
    // The store still holds the callback here, so the late answer arrives with no character to
    // open a window for.
    manager->RemoveControlledEntity(kPlayerId);
    services.AnswerSaves();
    app.Drain();
    EXPECT_EQ(services.journal, Lines{"dead 0"});
}

TEST_F(PlayerDeathTest, AnOfferedResurrectionReachesOnlyTheDeadAndKeepsTheOpenWindow) {
    // The living get no offer: neither a journal line nor an armed action.
    player->AddRessurect();
    EXPECT_TRUE(services.journal.empty());
    EXPECT_FALSE(services.ressAction);

    KilledWithChoices();
    services.journal.clear();
    player->AddRessurect();
    EXPECT_EQ(services.journal, Lines{"resurrect"});  // not reopened: Return is kept
    EXPECT_TRUE(services.returnAction);
    ASSERT_TRUE(RecordingDeathServices::Press(services.ressAction));
    EXPECT_FALSE(player->Dying());
    // Accepting the offer stores the alive status and full health once each.
    EXPECT_EQ(services.Count("dead -1"), 1);
    EXPECT_EQ(services.Count("health 100"), 1);
}

TEST_F(PlayerDeathTest, AWorldEntryReplaysTheStoredDeathOrRisesWithoutSaving) {
    struct Case {
        int status;
        const char* firstSave;
        bool error;
    };
    // Statuses 0 and 1 are replayed as they stand. Others, such as 7 and -4, are replayed as a
    // fall, status 1, and logged as an error naming the stored value.
    for (const Case& c : {Case{0, "dead 0", false}, Case{1, "dead 1", false},
                          Case{7, "dead 1", true}, Case{-4, "dead 1", true}}) {
        SCOPED_TRACE(c.status);
        Fresh();
        // A new capture for each case, so one case's error is not found by the next.
        engine::LogCapture log;
        player->DeadBy(c.status);
        // Half a second is enough even where the fall's wait applies.
        Run(0.5f);
        ASSERT_FALSE(services.journal.empty());
        EXPECT_EQ(services.journal.front(), c.firstSave);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error,
                               "stored death status " + std::to_string(c.status)),
                  c.error);
    }
    Fresh();
    // Rising at once on entry shows play but sends no status, position or health, unlike a paid
    // rise; the half second after it shows that no save follows later.
    player->ExecuteRessurection(true);
    EXPECT_EQ(services.journal, Lines{"hud"});
    Run(0.5f);
    EXPECT_EQ(services.journal, Lines{"hud"});
}

}  // namespace
}  // namespace tharnvale::testing
