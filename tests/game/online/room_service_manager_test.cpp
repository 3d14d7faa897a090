// The room service manager's states: per notification as a table, the lobby's rooms as
// signs, the own sign, the join routine and its time-out, the invasion search and the
// disconnection's continuation, over the real room service on 127.0.0.1 where the room's
// own answers matter (a plain room client plays the other peer).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/rooms/room_connection.h"
#include "game/base/application.h"
#include "game/online/network_objects.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_service_manager.h"
#include "tests/engine/rooms/local_room_server.h"
#include "tests/game/test_support/temp_profile.h"

namespace tharnvale {
namespace {

using engine::rooms::RoomNotice;
using engine::rooms::RoomNotification;
using Manager = RoomServiceManager;
using namespace std::chrono_literals;

// A sign that only remembers what the manager told it. Placing and showing act on a real scene
// object, so tests check position and visibility on the object itself, while the room, the
// summoner and the ignored state are kept in fields.
class FakeSign final : public engine::Component, public ISummonSign {
public:
    void Place(const engine::Vector3& p) override { transform().SetPosition(p); }
    void Enable() override { gameObject().SetActive(true); }
    void Disabled() override { gameObject().SetActive(false); }
    // Destroying the scene object takes this component with it, so a pointer to the sign must not
    // be used after the call.
    void ClearCurrent() override { engine::Destroy(&gameObject()); }
    void SetIgnored(bool ignored) override { Ignored = ignored; }
    void SetRoom(const std::string& room, const std::string& summoner) override {
        RoomName = room;
        Summoner = summoner;
    }
    const std::string& roomName() const override { return RoomName; }
    engine::Component& AsComponent() override { return *this; }
    bool active() const { return gameObject().activeSelf(); }

    bool Ignored = false;
    std::string RoomName, Summoner;
};

// Plays the game's side for the manager. Calls that would change the characters are only written
// down by name, in order, so a test can compare the whole sequence; flags and counts are plain
// fields that a test may also set to play the game's answer.
class FakeHooks final : public IRoomGameHooks {
public:
    std::string MainCharacterGUID() const override { return "0b7e4d3c-1111-4222-8333-9444"; }
    std::string CurrentCharacterName() const override { return "Ann"; }
    void SetIsNet(bool v) override { isNet = v; }
    void SetIsJoined(bool v) override { isJoined = v; }
    bool IsNet() const override { return isNet; }
    void PrepareAllSync() override { calls.push_back("PrepareAllSync"); }
    void SetAllSyncWhatWeWantedLocaly() override { calls.push_back("SetAllSyncWhatWeWanted"); }
    void PrepareAllOffline() override { calls.push_back("PrepareAllOffline"); }
    void DoForOffline() override { calls.push_back("DoForOffline"); }
    // Only avatar streams can be bound, which decides what a joining guest counts: any other
    // template in the room leaves the count alone.
    bool CanBind(const engine::rooms::RoomObject& o) const override {
        return o.templateName == kAvatarStreamTemplate;
    }
    void Net_ObjectsSyncedCount(int count) override { joinCount = count; }
    void Net_ObjectsSyncedAdd(int more) override { joinCount += more; }
    // Ready means exactly zero objects left. The count starts at -1, so a join cannot pass for
    // finished before the manager has set a count, and a test writes 0 to say that the last object
    // was built.
    bool Net_ObjectsSynced() const override { return joinCount == 0; }
    void PrepareFogs() override { calls.push_back("PrepareFogs"); }
    void HideAllPrompts() override { calls.push_back("HideAllPrompts"); }
    void ShowStatus(const std::string& text, float) override { statuses.push_back(text); }
    // The object is made inactive and the sign stays hidden until the manager enables it. The
    // engine owns the object; the caller gets a plain pointer. The counter tells new signs from
    // ones taken out of the pool.
    ISummonSign* MakeSign() override {
        ++made;
        engine::SceneObject& o = engine::Engine::Current().CreateObject("sign");
        o.SetActive(false);
        return o.AddComponent<FakeSign>();
    }

    bool isNet = false, isJoined = false;
    int joinCount = -1, made = 0;
    std::vector<std::string> calls, statuses;
};

// Gives each test its own profile, engine and hooks. The manager's flags are static and outlive a
// test, so they are put back both before and after it.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() {
        engine::Log::SetStderr(false);
        // Members are built before this body runs, so the hooks already exist when they are
        // installed, and they are in place before a test first asks for the manager.
        IRoomGameHooks::Install(&hooks);
        Manager::FindPlayers = Manager::Connected = Manager::WeAreInGame = false;
        Manager::WeAreJoined = Manager::inProcces = Manager::Ally = false;
        Manager::HostProgress = Manager::kUnknownProgress;
    }
    ~ManagerTest() override {
        // This body runs before the members are destroyed, and the hooks go before the engine
        // does. Clearing the pointer first keeps anything that runs while the engine shuts down
        // from calling hooks that no longer exist.
        IRoomGameHooks::Install(nullptr);
        Manager::FindPlayers = Manager::Connected = Manager::WeAreInGame = false;
        Manager::WeAreJoined = Manager::inProcces = Manager::Ally = false;
        Manager::HostProgress = Manager::kUnknownProgress;
        engine::Log::SetStderr(true);
    }
    Manager& M() { return Manager::Current(); }
    // Advances engine time in fixed steps of a sixtieth of a second without really waiting, so 1.5
    // takes about 90 frames and passes at once. It suits timers; an answer from the server needs
    // Pump.
    void Frames(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
    }
    static RoomNotification Notice(RoomNotice kind) {
        RoomNotification n;
        n.kind = kind;
        return n;
    }
    // Runs frames in real time until the condition holds or the limit passes, and reports the
    // condition's final state. The condition is tested before the first frame, so one that already
    // holds returns without running any.
    template <class Done>
    bool Pump(Done done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Frame(kFrame);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    // Statuses are never cleared during a test, so this says that the text was shown at some point
    // and not that it is the latest.
    bool Said(const std::string& status) const {
        return std::find(hooks.statuses.begin(), hooks.statuses.end(), status) !=
               hooks.statuses.end();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    // The declaration order matters: the engine takes its options from the profile, so the profile
    // has to be built before it and is destroyed after it.
    testing::TempProfile profile;
    engine::Engine engine{profile.Options()};
    FakeHooks hooks;
};

// --- per notification, from a state the test sets ---

struct Flags {
    // The rows below fill these by position, in this order; busy stands for inProcces and find for
    // FindPlayers. A field added in the middle would shift the values of the existing rows.
    bool connected, busy, inGame, joined, find, isNet;
    int players;
    bool operator==(const Flags&) const = default;
};

// Each row sets the full state, sends one notification and compares the full state, so a flag that
// changes without reason fails the row just as one that does not change.
TEST_F(ManagerTest, EachNotificationSetsTheFlagsItOwns) {
    struct Case {
        const char* what;
        Flags before;
        RoomNotification n;
        Flags after;
    };
    RoomNotification joinedAsGuest = Notice(RoomNotice::JoinedRoom);
    // An actor number different from the master's makes this a guest, an equal one makes it the
    // host. The player count is taken over from the notification, so 1 becomes 3 in the guest's
    // row.
    joinedAsGuest.players = 3, joinedAsGuest.actor = 4, joinedAsGuest.master = 1;
    RoomNotification joinedAsMaster = joinedAsGuest;
    joinedAsMaster.players = 1, joinedAsMaster.actor = 1;
    // connected busy inGame joined find isNet players
    const Case cases[] = {
        {"connected",
         {false, true, false, false, false, false, 1},
         Notice(RoomNotice::Connected),
         {true, false, false, false, false, false, 1}},
        {"created",
         {true, true, false, true, false, false, 1},
         Notice(RoomNotice::CreatedRoom),
         {true, true, true, false, false, false, 1}},
        {"joined as a guest",
         {true, true, false, false, true, false, 1},
         joinedAsGuest,
         {true, true, false, true, false, true, 3}},
        {"joined as the master",
         {true, true, true, false, false, false, 1},
         joinedAsMaster,
         {true, true, true, false, false, true, 1}},
        {"entered",
         {true, false, true, false, false, true, 2},
         Notice(RoomNotice::PlayerEntered),
         {true, false, true, false, false, true, 3}},
        {"left",
         {true, false, true, false, false, true, 3},
         Notice(RoomNotice::PlayerLeft),
         {true, false, true, false, false, true, 2}},
        {"left the room",
         {true, true, true, true, true, true, 3},
         Notice(RoomNotice::LeftRoom),
         {true, false, false, true, false, false, 1}},
        {"disconnected",
         {true, true, true, true, true, true, 3},
         Notice(RoomNotice::Disconnected),
         {false, false, false, false, false, false, 1}},
        {"master switched",
         {true, false, true, true, false, true, 2},
         Notice(RoomNotice::MasterSwitched),
         {true, false, true, true, false, true, 2}},
    };
    // Joining leaves the manager busy, because the join routine that follows is what clears it.
    // Leaving a room keeps the connection and the joined flag, while a disconnection clears those
    // as well; both put the player count back to 1. A switched master changes none of these
    // values.
    for (const Case& c : cases) {
        // All seven values are written for each row, so what the previous notification left behind
        // does not reach the next one.
        Manager::Connected = c.before.connected;
        Manager::inProcces = c.before.busy;
        Manager::WeAreInGame = c.before.inGame;
        Manager::WeAreJoined = c.before.joined;
        Manager::FindPlayers = c.before.find;
        hooks.isNet = c.before.isNet;
        M().countPlayers = c.before.players;
        M().OnNotification(c.n);
        const Flags seen{Manager::Connected,   Manager::inProcces,   Manager::WeAreInGame,
                         Manager::WeAreJoined, Manager::FindPlayers, hooks.isNet,
                         M().countPlayers};
        EXPECT_EQ(seen, c.after) << c.what;
    }
    EXPECT_TRUE(Said(Manager::kSyncText));
}

// Both ways out of a running room game must do the same clean-up in the same order. The recorded
// calls are emptied for each kind, so the second pass cannot succeed on what the first one left.
TEST_F(ManagerTest, LeavingOrLosingARoomGameBringsTheCharactersOfflineAndForgetsTheHost) {
    for (RoomNotice kind : {RoomNotice::LeftRoom, RoomNotice::Disconnected}) {
        hooks.calls.clear();
        Manager::WeAreInGame = true;
        Manager::HostProgress = 4;
        hooks.isJoined = true;
        M().countPlayers = 3;
        M().OnNotification(Notice(kind));
        EXPECT_EQ(hooks.calls,
                  (std::vector<std::string>{"PrepareAllOffline", "DoForOffline", "PrepareFogs"}))
            << engine::rooms::RoomNoticeName(kind);
        EXPECT_FALSE(Manager::WeAreInGame);
        EXPECT_EQ(Manager::HostProgress, Manager::kUnknownProgress);
        EXPECT_FALSE(hooks.isJoined);
        // The scale falls back to 1 because leaving resets the three players to one.
        EXPECT_EQ(M().GetNetScale(), 1.0f);
    }
}

// The expected values grow by 0.45 for each player after the first: 1 for one player, 1.45 for two
// and 1.9 for three.
TEST_F(ManagerTest, TheNetScaleGrowsByAThirdAndMoreAPlayer) {
    for (auto [players, scale] : {std::pair{1, 1.0f}, {2, 1.45f}, {3, 1.9f}}) {
        M().countPlayers = players;
        EXPECT_FLOAT_EQ(M().GetNetScale(), scale) << players;
    }
}

// --- signs ---

std::map<std::string, engine::rooms::RoomSummary> Lobby(
    std::initializer_list<std::pair<const char*, bool>> rooms) {
    // The rooms go into a map and so are ordered by name, not by their place in the list passed
    // in.
    std::map<std::string, engine::rooms::RoomSummary> lobby;
    for (auto [name, open] : rooms) {
        engine::rooms::RoomSummary s;
        s.name = name;
        s.open = open;
        lobby[name] = s;
    }
    return lobby;
}

TEST_F(ManagerTest, TheLobbysReadableOpenRoomsBecomeSignsAndAnUpdateReusesThem) {
    // Three of the five rooms are open and get cached, but "not a sign" has no readable position,
    // which leaves two signs. Cy's name would read well; the room is left out because it is
    // closed.
    M().OnRoomList(Lobby({{"12.3_-05.7_300.0_Ann_id1", true},
                          {"01,0_02,0_03,0_Al_Ric_id2", true},
                          {"closed_0_0_Bo_id3", false},
                          {"04.0_05.0_06.0_Cy_id4", false},
                          {"not a sign", true}}));
    std::vector<ISummonSign*> signs = M().ListedSigns();
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(M().cachedRooms().size(), 3u) << "the unreadable open room is cached, not shown";
    // Rooms are held in order of name, so "01,0..." comes before "12.3..." and the first sign is
    // Al's although Ann's room was passed first.
    auto* al = static_cast<FakeSign*>(signs[0]);
    EXPECT_EQ(al->Summoner, "Al");
    EXPECT_EQ(al->transform().position(), (engine::Vector3{1, 2, 3}));
    EXPECT_TRUE(al->active());
    EXPECT_FALSE(al->Ignored);

    Manager::WeAreInGame = true;
    // The update names a single room and the earlier two are gone from the signs, so each list
    // replaces the one before. Both old signs return to the pool and one is taken out again, which
    // leaves 2 made and 1 pooled.
    M().OnRoomList(Lobby({{"07.0_08.0_09.0_Di_id5", true}}));
    signs = M().ListedSigns();
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_TRUE(static_cast<FakeSign*>(signs[0])->Ignored) << "no prompts while in a room";
    EXPECT_EQ(hooks.made, 2) << "the first list's signs went to the pool and came back";
    EXPECT_EQ(M().pooledSigns(), 1u);
}

// Follows the host's path without a server: CreateRoom marks the manager busy and prepares the
// hidden sign, the notifications for created and joined start the join routine, and that routine
// shows the sign and ends the busy state.
TEST_F(ManagerTest, TheOwnSignIsPlacedIgnoredAndHiddenUntilTheHostsJoinRoutineShowsIt) {
    M().CreateRoom({1, 2, 3});
    EXPECT_TRUE(Manager::inProcces);
    EXPECT_TRUE(Manager::Ally);
    // If this second call were let through, it would make another sign or move the first one; the
    // count of 1 and the unchanged position below rule out both.
    M().CreateRoom({9, 9, 9});  // busy: refused
    auto* own = static_cast<FakeSign*>(M().OwnSign());
    ASSERT_TRUE(own);
    EXPECT_EQ(hooks.made, 1);
    EXPECT_EQ(own->transform().position(), (engine::Vector3{1, 2, 3}));
    EXPECT_TRUE(own->Ignored);
    EXPECT_FALSE(own->active());

    M().OnNotification(Notice(RoomNotice::CreatedRoom));
    RoomNotification joined = Notice(RoomNotice::JoinedRoom);
    // The actor equals the master, so the host's branch of the join routine runs. It needs only
    // PrepareAllSync and no progress from another player, which is why one frame is enough.
    joined.players = 1, joined.actor = 1, joined.master = 1;
    M().OnNotification(joined);
    engine.Frame(kFrame);  // no ping to wait for
    EXPECT_TRUE(own->active());
    EXPECT_TRUE(own->Ignored);
    EXPECT_FALSE(Manager::inProcces);
    EXPECT_TRUE(Manager::WeAreInGame);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"PrepareAllSync"});
}

// --- join routine, invasion, disconnection ---

TEST_F(ManagerTest, AGuestsJoinThatFindsNothingToBindGivesUpWithAConnectionFailure) {
    // The limit is shortened before the notification starts the routine. After 1.5 seconds the
    // guest still waits; one second more makes 2.5, which is past the limit of 2.
    M().joinTimeoutSeconds = 2;
    RoomNotification joined = Notice(RoomNotice::JoinedRoom);
    // Actor 2 under master 1 is a guest, which has to wait for the host's objects. There is no
    // server here, so none of them ever arrives.
    joined.players = 2, joined.actor = 2, joined.master = 1;
    M().OnNotification(joined);
    Frames(1.5f);
    EXPECT_TRUE(Manager::inProcces) << "still waiting";
    Frames(1.0f);
    EXPECT_FALSE(Manager::inProcces);
    EXPECT_FALSE(Manager::WeAreInGame);
    EXPECT_FALSE(M().joinRunning());
    EXPECT_TRUE(Said(Manager::kFailText));
}

// Adds a real room server on this machine for cases where its answers decide the outcome. Other
// players are plain clients that share nothing with the manager under test.
class ManagerOnServerTest : public ManagerTest {
protected:
    void Connect() {
        // Connecting only starts here; the Connected flag is set by a later frame, so the pump has
        // to run before a test can use the room service.
        engine.System<engine::rooms::RoomConnection>().Connect(server.Settings("ch-ann"));
        M();  // listening from now on
        ASSERT_TRUE(Pump([] { return Manager::Connected; }));
    }
    // The other peer, a plain client, polled alongside.
    std::unique_ptr<engine::rooms::RoomClient> Peer(const std::string& character) {
        // The engine does not drive this client. It makes progress only when polled, so a pump
        // that needs the peer to do something has to poll it, and the caller must keep the pointer
        // for as long as the peer should stay in its room.
        auto peer = std::make_unique<engine::rooms::RoomClient>(server.Settings(character));
        EXPECT_TRUE(Pump([&] {
            peer->Poll();
            return peer->connected();
        }));
        return peer;
    }
    engine::rooms::testing::LocalRoomServer server;
};

// A guest's join ends only when two things are true: the counted objects are built and the host's
// progress has come. The test brings them about one after the other and checks that the first
// alone is not enough.
TEST_F(ManagerOnServerTest, AGuestCountsTheHostsAvatarThenWaitsForTheHostsProgress) {
    auto host = Peer("ch-bo");
    host->CreateRoom("01.0_02.0_03.0_Bo_ch-bo");
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return host->room().has_value();
    }));
    host->CreateObject(std::string(kAvatarStreamTemplate), {});
    // The room holds two objects, but the hooks bind only avatars, so the guest's count must come
    // to 1 and not 2.
    host->CreateObject("Crate", {});  // nothing this peer binds
    Connect();
    // The room reaches this client through the lobby's list, so a listed sign shows that its name
    // can now be used to join.
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return !M().ListedSigns().empty();
    }));
    M().JoinRoom(M().ListedSigns().front()->roomName());
    EXPECT_TRUE(Said(Manager::kJoinText));
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return hooks.joinCount == 1;
    })) << "the avatar alone counts";
    EXPECT_TRUE(Manager::WeAreJoined);
    EXPECT_TRUE(hooks.isNet);
    // The fake hooks build nothing, so the test lowers the count itself. The half second that
    // follows would be ample for the routine to finish if it did not also wait for the progress.
    hooks.joinCount = 0;  // the avatar's character was built
    Frames(0.5f);
    EXPECT_TRUE(Manager::inProcces) << "the host's progress has not come";
    // Any known progress lets the routine go on, and it does so in the next frame, when it also
    // marks the guest as joined.
    Manager::HostProgress = 3;
    engine.Frame(kFrame);
    EXPECT_FALSE(Manager::inProcces);
    EXPECT_TRUE(Manager::WeAreInGame);
    EXPECT_TRUE(hooks.isJoined);
    // The guest sets its wanted state, then the fogs, then hides the prompts. The host's sequence
    // in the earlier test has PrepareAllSync instead.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"SetAllSyncWhatWeWanted", "PrepareFogs",
                                                     "HideAllPrompts"}));
}

// A third player's avatar that reaches the room while the guest counts is counted too: its
// readiness must not stand in for an object still settling (the host's NPC stream).
TEST_F(ManagerOnServerTest, AnObjectArrivingWhileTheGuestCountsIsCountedToo) {
    auto host = Peer("ch-bo");
    host->CreateRoom("01.0_02.0_03.0_Bo_ch-bo");
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return host->room().has_value();
    }));
    host->CreateObject(std::string(kAvatarStreamTemplate), {});
    Connect();
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return !M().ListedSigns().empty();
    }));
    M().JoinRoom(M().ListedSigns().front()->roomName());
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return hooks.joinCount == 1;
    }));
    // The third player joins only after the guest has counted the host's avatar, so its own avatar
    // is certain to arrive while the count is under way.
    auto third = Peer("ch-cy");
    third->JoinRoom("01.0_02.0_03.0_Bo_ch-bo");
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        third->Poll();
        return third->room().has_value();
    }));
    third->CreateObject(std::string(kAvatarStreamTemplate), {});
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        third->Poll();
        return hooks.joinCount == 2;
    })) << "the third player's avatar joins the count";
    // Two objects were counted and one is built, so one remains and the guest goes on waiting. Had
    // the late avatar not been counted, its completion would have taken the count from 1 to 0 and
    // ended the wait with the host's avatar still missing.
    hooks.joinCount = 1;  // that avatar was built first
    Frames(0.5f);
    EXPECT_TRUE(Manager::inProcces) << "the host's avatar is still to come";
    // The guest's first step after a completed wait is SetAllSyncWhatWeWanted, so its absence at
    // the front shows that the routine has not moved on.
    EXPECT_TRUE(hooks.calls.empty() || hooks.calls.front() != "SetAllSyncWhatWeWanted");
}

// The name reads as a sign, but no such room exists, so it is the server that turns the join down.
TEST_F(ManagerOnServerTest, AFailedJoinSaysSoAndFreesThePanel) {
    Connect();
    M().JoinRoom("01.0_02.0_03.0_Nobody_id");
    // Pump checks its condition before running a frame, so this wait counts on JoinRoom marking
    // the manager busy within the call itself. The failure text checked next shows that the answer
    // did arrive.
    ASSERT_TRUE(Pump([] { return !Manager::inProcces; }));
    EXPECT_TRUE(Said(Manager::kFailText));
    EXPECT_FALSE(Manager::WeAreInGame);
}

// The search is tried on an empty lobby first and then with one room open. The second call comes
// while FindPlayers is still set from the first, so a search that found nothing must not block the
// next one.
TEST_F(ManagerOnServerTest, AnInvasionJoinsARandomRoomAsAnEnemyAndAnEmptyLobbyEndsTheSearch) {
    Connect();
    M().InvadeRandom();
    EXPECT_TRUE(Manager::FindPlayers);
    EXPECT_FALSE(Manager::Ally);
    // Six seconds of engine time let the search's own delay pass and its request go out, but take
    // almost no real time.
    Frames(6);  // one request went out and found nothing
    // The condition never holds, so this simply runs frames for 300 real milliseconds and gives
    // the server's answer time to arrive. The result is false by design and is not checked.
    Pump([] { return false; }, 300ms);
    EXPECT_FALSE(M().searchRunning());
    EXPECT_TRUE(Manager::FindPlayers) << "a search that found nothing shows nothing more";
    EXPECT_TRUE(Said(Manager::kFindText));

    auto host = Peer("ch-bo");
    host->CreateRoom("01.0_02.0_03.0_Bo_ch-bo");
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return host->room().has_value();
    }));
    // Joining ends the search and clears FindPlayers, while Ally stays false: an invader is an
    // enemy, where CreateRoom sets Ally to true.
    M().InvadeRandom();
    ASSERT_TRUE(Pump([&] {
        host->Poll();
        return Manager::WeAreJoined;
    }));
    EXPECT_FALSE(Manager::FindPlayers);
    EXPECT_FALSE(Manager::Ally);
}

// Only one continuation is kept. The second request replaces the first one's before the
// disconnection has happened, so first stays at 0 for good.
TEST_F(ManagerOnServerTest, TheDisconnectionsContinuationRunsOnceAndOnlyTheLastRequests) {
    Connect();
    int first = 0, last = 0;
    Manager::Disconnect([&] { ++first; });
    Manager::Disconnect([&] { ++last; });
    // The continuation is used up when it runs. The notification sent by hand afterwards finds
    // none left, so last stays at 1.
    ASSERT_TRUE(Pump([&] { return last > 0; }));
    EXPECT_FALSE(Manager::Connected);
    // A later disconnection that no request started.
    M().OnNotification(Notice(RoomNotice::Disconnected));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

}  // namespace
}  // namespace tharnvale
