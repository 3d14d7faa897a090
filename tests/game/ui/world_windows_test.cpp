/*
 * Tests the windows that act on the game world: the shrine, the summon panel, the travel and
 * action lists and the tips. Two fakes stand in for the world and the room service, and the
 * windows reach them through static pointers that the fixture sets and clears. A test sets a
 * fake's fields to choose its answers, works a window, then compares the ordered calls list the
 * fake has written. World and room keep separate lists, so order between them is shown by checking
 * before and after Advance.
 */
#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "game/online/room_matchmaking.h"
#include "game/progression/player_save_handler.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/windows/action_list_windows.h"
#include "game/ui/windows/loading_tips_window.h"
#include "game/ui/windows/shrine_window.h"
#include "game/ui/windows/summon_window.h"
#include "game/ui/windows/world_window_operations.h"
#include "login_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;

// Queries answer from the public fields, and commands append a line to calls. Comparing that list
// checks the order and number of commands together with their arguments.
class FakeWorld final : public IWorldWindowOperations {
public:
    PlayerReadiness PlayerState() const override { return state; }
    void RaiseDodge() override { calls.push_back("Dodge"); }
    // The z of 3 is what turns up later as "CreateRoom 3" in the summon panel test.
    engine::Vector3 PlayerPosition() const override { return {1, 2, 3}; }
    void Teleport(int key) override { calls.push_back("Teleport " + std::to_string(key)); }
    bool HasTeleportPoint(int key) const override {
        for (int k : points)
            if (k == key) return true;
        return false;
    }
    void RecordCheckPoint(int key) override { calls.push_back("Record " + std::to_string(key)); }
    bool InRoom() const override { return inRoom; }
    void PlayOneShot(std::string_view s) override { calls.push_back("Sound " + std::string(s)); }
    // Wraps pick into range so a test can choose an index, and guards the modulo against a count
    // of zero. With pick 5 and count 1 it gives 0.
    int RandomIndex(int count) override { return count > 0 ? pick % count : 0; }
    std::vector<std::optional<TeleportPointData>> KnownPoints() const override { return {}; }

    PlayerReadiness state = PlayerReadiness::Ready;
    bool inRoom = false;
    int pick = 0;
    // Keys that count as existing points. Key 77 is absent on purpose, and -1 is where the abyss
    // teleport goes.
    std::vector<int> points = {-1, 1, 2, 10};
    std::vector<std::string> calls;
};

class FakeRoom final : public IRoomMatchmaking {
public:
    bool Connected() const override { return connected; }
    bool InProcess() const override { return busy; }
    bool WeAreInGame() const override { return inGame; }
    bool FindPlayers() const override { return searching; }
    void CreateRoom(const engine::Vector3& at) override {
        // Only z is recorded, cut to a whole number, which is enough to show that the player's
        // position was passed on.
        calls.push_back("CreateRoom " + std::to_string(int(at.z)));
    }
    void CloseRoom() override { calls.push_back("CloseRoom"); }
    void ConnectToServer() override { calls.push_back("Connect"); }
    void Disconnect(engine::Action<> done) override {
        calls.push_back("Disconnect");
        // The callback is queued, not called, so it runs in a later frame. That gap lets a test
        // see what a window does before the room has been left.
        if (done) engine::Engine::Current().mainThreadQueue().Post(std::move(done));
    }
    void InvadeRandom() override { calls.push_back("Invade"); }
    void CancelFindInvade() override { calls.push_back("Cancel"); }

    bool connected = false, busy = false, inGame = false, searching = false;
    std::vector<std::string> calls;
};

class WorldWindowsTest : public LinkedUITest {
protected:
    WorldWindowsTest() {
        // Both pointers are set before the test body runs, so a window shown there finds the
        // fakes.
        IWorldWindowOperations::Set(&world);
        IRoomMatchmaking::Set(&room);
    }
    ~WorldWindowsTest() override {
        // The statics outlive this object while the fakes are its members, so the pointers are
        // cleared before the fakes are destroyed. OFFLINE is global too and gets its earlier value
        // back.
        IWorldWindowOperations::Set(nullptr);
        IRoomMatchmaking::Set(nullptr);
        PlayerSaveHandler::OFFLINE = offlineBefore;
    }
    static TeleportPointData Point(int key, const char* name) {
        TeleportPointData p;
        p.key = key;
        p.Name = name;
        p.atlas = "Locations";
        // The sprite name is derived from the point's name, so "Refuge" gives "RefugePic", which
        // the preview test expects.
        p.spriteName = std::string(name) + "Pic";
        return p;
    }
    // The answer the shrine's confirmation gets.
    void Answer(bool yes) {
        // A failed ASSERT here returns from this helper only; the calling test goes on with the
        // failure recorded.
        auto* accept = ui->GetWindow<AcceptWindow>();
        ASSERT_NE(accept, nullptr);
        ASSERT_TRUE(accept->isOpen());
        if (yes)
            accept->Apply();
        else
            accept->Cancel();
    }

    FakeWorld world;
    FakeRoom room;
    // Read while the fixture is constructed, before a test body can change the flag.
    bool offlineBefore = PlayerSaveHandler::OFFLINE;
};

TEST_F(WorldWindowsTest, TheShrineRefusesWhileTheCharacterCannotAct) {
    auto* shrine = ui->ShowPopUp<ArenaRegistrationWindow>();
    ASSERT_NE(shrine, nullptr);
    shrine->currentKEY = 2;
    for (PlayerReadiness state :
         {PlayerReadiness::NoCharacter, PlayerReadiness::Dead, PlayerReadiness::Falling}) {
        world.state = state;
        shrine->Rest(1);
        // Calls the answer handler directly with yes, so the check on the character must hold
        // there too, not just before the question is asked.
        shrine->BeginInvadeAbyss(true);
        EXPECT_TRUE(world.calls.empty());
        EXPECT_TRUE(shrine->isOpen());
    }
    EXPECT_TRUE(log.Contains("there is no player's character"));
    world.state = PlayerReadiness::Ready;
    shrine->BeginInvadeAbyss(false);  // declined
    EXPECT_TRUE(world.calls.empty());
    shrine->Rest(1);
    // The teleport goes to currentKEY, which is 2, and not to the argument 1.
    EXPECT_THAT(world.calls, ElementsAre("Teleport 2"));
}

TEST_F(WorldWindowsTest, TheAbyssDodgesClosesTeleportsThenRecordsTheShrine) {
    auto* shrine = ui->ShowPopUp<ArenaRegistrationWindow>();
    shrine->currentKEY = 2;
    // Press and release together make one click, which opens the confirmation that Answer then
    // settles.
    shrine->Actions[1]->OnPress(true);
    shrine->Actions[1]->OnPress(false);
    Answer(true);
    EXPECT_FALSE(shrine->isOpen());
    // The shrine is recorded after the teleport, so the check point ends up as the shrine's key 2
    // and not the abyss key -1.
    EXPECT_THAT(world.calls, ElementsAre("Dodge", "Sound tpp", "Teleport -1", "Record 2"));

    // A keeper left at its default key names no point: it is never recorded.
    world.calls.clear();
    // The window is reused, so the shrine pointer from above is still the one now shown.
    ui->ShowPopUp<ArenaRegistrationWindow>();
    shrine->currentKEY = ArenaRegistrationWindow::kNoShrineKey;
    shrine->BeginInvadeAbyss(true);
    EXPECT_THAT(world.calls, ElementsAre("Dodge", "Sound tpp", "Teleport -1"));
}

TEST_F(WorldWindowsTest, InARoomTheAbyssLeavesTheRoomFirst) {
    world.inRoom = true;
    auto* shrine = ui->ShowPopUp<ArenaRegistrationWindow>();
    shrine->currentKEY = 1;
    shrine->BeginInvadeAbyss(true);
    EXPECT_THAT(room.calls, ElementsAre("Disconnect"));
    // Only the dodge happens at once. Sound, teleport and record wait for the callback of
    // Disconnect, which the next frame runs.
    EXPECT_THAT(world.calls, ElementsAre("Dodge"));
    Advance(0.02f);
    EXPECT_THAT(world.calls, ElementsAre("Dodge", "Sound tpp", "Teleport -1", "Record 1"));
}

TEST_F(WorldWindowsTest, TheSummonPanelFollowsTheFlags) {
    PlayerSaveHandler::OFFLINE = false;
    room.connected = true;
    auto* panel = static_cast<WinWindow*>(ui->ShowWindow(UIWindowEnum::WinWindow));
    ASSERT_NE(panel, nullptr);
    // The four flags are the input, the rest is what the panel must show. While it is on, busy
    // outranks the others: the third row sets all of them and still reads "Connecting" with the
    // lock on.
    struct Case {
        bool on, busy, inGame, searching;
        const char *mm, *gm;
        int shown;  // the one panel shown, -1 for none
        bool locked;
    };
    // The order of rows matters: the last one expects the lock left by the row before it.
    // Otherwise searching picks panel 2, in game without searching picks 0, and neither picks 1.
    const Case cases[] = {
        {true, false, false, false, "Disable", "Ready to summon/invade", 1, false},
        {true, true, false, false, "Disable", "Connecting", -1, true},
        {true, true, true, true, "Disable", "Connecting", -1, true},
        {true, false, true, false, "Disable", "In game", 0, false},
        {true, false, true, true, "Disable", "In game", 2, false},
        {true, false, false, true, "Disable", "Ready to summon/invade", 2, false},
        // Off: no panel, and the lock stays as it was (unlocked here).
        {false, true, true, false, "Enable", "Disconnected", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gm) + " " + std::to_string(c.shown));
        // Set directly and not through ChangeMM, so no connect or disconnect is involved and
        // Refresh alone decides the result.
        panel->mmActived = c.on;
        room.busy = c.busy;
        room.inGame = c.inGame;
        room.searching = c.searching;
        panel->Refresh();
        EXPECT_EQ(Text(*panel, "mmStatus"), c.mm);
        EXPECT_EQ(Text(*panel, "gmStatus"), c.gm);
        // A shown value of -1 matches no index, so all three panels must then be hidden.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Active(*panel, ("depthField/" + std::to_string(i)).c_str()), i == c.shown);
        EXPECT_EQ(panel->lockchanged, c.locked);
        EXPECT_EQ(panel->buttonColliders[0]->enabled(), !c.locked);
    }
}

TEST_F(WorldWindowsTest, TheSummonPanelLocksOnlyOnAChangeAndRefusesWhileBusy) {
    PlayerSaveHandler::OFFLINE = true;
    auto* panel = static_cast<WinWindow*>(ui->ShowWindow(UIWindowEnum::WinWindow));
    EXPECT_FALSE(panel->mmActived);  // offline it always opens switched off
    EXPECT_EQ(Text(*panel, "mmStatus"), "Enable");
    // Opening the panel may already have counted a lock change, so later checks are relative to
    // this number.
    const int changes = panel->lockChanges();
    panel->ChangeMM();
    EXPECT_THAT(room.calls, ElementsAre("Connect"));
    room.busy = true;
    // Three frames with the same busy flag count as one change, since Refresh acts on the lock
    // only when its state differs.
    for (int frame = 0; frame < 3; ++frame) panel->Refresh();
    EXPECT_EQ(panel->lockChanges(), changes + 1);
    EXPECT_EQ(panel->Buttons[0]->defaultColor(), engine::Color::black());
    // While busy, placing a mark, leaving, invading and switching are refused. Cancelling a search
    // is the exception and still reaches the room.
    panel->PlaceMark();
    panel->Leave();
    panel->Invade();
    panel->ChangeMM();
    panel->CancelInvade();
    EXPECT_THAT(room.calls, ElementsAre("Connect", "Cancel"));

    room.busy = false;
    room.connected = true;
    // The first refresh unlocks and the second finds nothing to do, hence two changes in all.
    panel->Refresh();
    panel->Refresh();
    EXPECT_EQ(panel->lockChanges(), changes + 2);
    panel->PlaceMark();
    panel->ChangeMM();
    EXPECT_THAT(room.calls, ElementsAre("Connect", "Cancel", "CreateRoom 3", "Disconnect"));
    // The panel reads as off straight away, before the queued part of a disconnect could run.
    EXPECT_FALSE(panel->mmActived);
}

// A window a world object shows in place of the display gives the display back when the
// player closes it, else the prompts and the keys stay dead.
TEST_F(WorldWindowsTest, ClosingAWorldWindowBringsTheDisplayBack) {
    struct Case {
        const char* name;
        std::function<void()> showAndClose;
    };
    const Case cases[] = {
        {"summon panel",
         [&] { static_cast<WinWindow*>(ui->ShowWindow(UIWindowEnum::WinWindow))->SClose(); }},
        {"action list", [&] { ui->ShowWindow<ShowBySelectedWindow>()->SClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown anew in each round, so the display is open before the world window takes its
        // place.
        GamePlayWindow* hud = ui->ShowWindow<GamePlayWindow>();
        ASSERT_NE(hud, nullptr);
        c.showAndClose();
        EXPECT_TRUE(hud->isOpen());
        // The pointer is tested first, so a panel that was never built counts as not open.
        EXPECT_EQ(ui->GetWindow<WinWindow>() && ui->GetWindow<WinWindow>()->isOpen(), false);
    }
}

TEST_F(WorldWindowsTest, TheTravelListLeavesOutEmptyPlacesAndUnknownKeys) {
    auto* travel = ui->ShowPopUp<ShowGlobalTravel>();
    ASSERT_NE(travel, nullptr);
    std::vector<int> keys;
    // Of four entries the empty one and key 77 drop out, leaving Refuge as button 0 and Grove as
    // button 1. The first button is previewed without a selection.
    travel->SetButtons({std::nullopt, Point(10, "Refuge"), Point(77, "Nowhere"), Point(1, "Grove")},
                       [&](int key) { keys.push_back(key); });
    ASSERT_EQ(travel->buttons().currentButtons.size(), 2u);
    EXPECT_EQ(Text(*travel, "previewLocationText"), "Refuge");
    EXPECT_EQ(travel->previewLocation->spriteName(), "RefugePic");
    // The index counts the buttons made, not the entries passed in: button 1 is Grove with key 1,
    // whereas entry 1 was Refuge.
    travel->DrawSelection(1);
    travel->TravelToSelected();
    EXPECT_THAT(keys, ElementsAre(1));

    // A second list while open replaces the callback: one press, one travel.
    std::vector<int> second;
    travel->SetButtons({Point(2, "Gate")}, [&](int key) { second.push_back(key); });
    travel->TravelToSelected();
    EXPECT_THAT(keys, ElementsAre(1));
    EXPECT_THAT(second, ElementsAre(2));
    // The list shrank from two buttons to one, and the spare went to the pool.
    EXPECT_EQ(travel->buttons().poolButtons.size(), 1u);

    // Empty: no preview, and nobody travels.
    travel->SetButtons({std::nullopt}, [&](int key) { second.push_back(key); });
    // With no buttons the selection is -1, and travelling then must not reach the callback, so
    // second keeps its single entry.
    EXPECT_EQ(travel->lastIndex, -1);
    EXPECT_EQ(Text(*travel, "previewLocationText"), "");
    travel->TravelToSelected();
    EXPECT_THAT(second, ElementsAre(2));
}

TEST_F(WorldWindowsTest, TheActionListReusesItsPooledButtonsAndAnEmptyActionOnlyLogs) {
    auto* list = ui->ShowWindow<ShowBySelectedWindow>();
    ASSERT_NE(list, nullptr);
    std::vector<int> ran;
    // The index is captured by value and the result list by reference, so each action reports its
    // own number into the shared list.
    auto act = [&](int i) { return engine::Action<>([&ran, i] { ran.push_back(i); }); };
    list->SetButtons("Trader", {"a", "b", "c", "d", "e"}, {act(0), act(1), act(2), act(3), act(4)});
    // A copy of the first five button references, kept to check at the end that the same objects
    // came back.
    const auto five = list->buttons().currentButtons;
    // Three names use three of the five buttons and two go to the pool. The empty action sits in
    // the middle to show that later entries keep their own action.
    list->SetButtons("Trader", {"x", "y", "z"}, {act(0), nullptr, act(2)});
    EXPECT_EQ(list->buttons().poolButtons.size(), 2u);
    EXPECT_EQ(Text(*list, "labelWindow"), "Trader");
    list->buttons().currentButtons[1]->OnPress(true);
    list->buttons().currentButtons[1]->OnPress(false);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(log.Contains("entry 1 has no action"));
    list->buttons().currentButtons[2]->OnPress(true);
    list->buttons().currentButtons[2]->OnPress(false);
    // Button 2 runs action 2: the empty entry is not squeezed out, which would have shifted the
    // numbers.
    EXPECT_THAT(ran, ElementsAre(2));

    // The names set the number of buttons, even with no actions at all. Three in use and two from
    // the pool make five.
    list->SetButtons("Smith", {"1", "2", "3", "4", "5"}, {});
    EXPECT_TRUE(list->buttons().poolButtons.empty());
    EXPECT_EQ(list->gameObject().GetComponentsInChildren<SimpleTextButton>(true).size(), 5u);
    // The same five buttons: the two spare ones came back from the pool.
    std::set<SimpleTextButton*> before, after;
    for (size_t i = 0; i < 5; ++i) {
        before.insert(five[i].get());
        after.insert(list->buttons().currentButtons[i].get());
    }
    EXPECT_EQ(after, before);
    // Closing drops the stored actions, so whatever they captured is not held by a closed window.
    list->Close();
    EXPECT_TRUE(list->cashedActions.empty());
}

TEST_F(WorldWindowsTest, TipsCountAsTheShortestListAndOneTipIsAlwaysShown) {
    auto* tips = ui->ShowPopUp<ArenaResultWindow>();
    ASSERT_NE(tips, nullptr);
    const int count = tips->tipCount();
    ASSERT_GE(count, 1);
    // Chooses the last tip, the index most likely to show a count that is off by one.
    world.pick = count - 1;
    ui->ShowPopUp<ArenaResultWindow>();
    tips->Close();
    ui->ShowPopUp<ArenaResultWindow>();
    EXPECT_EQ(tips->current, count - 1);
    // Checks each picture, so a tip left visible from an earlier showing would also fail.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(tips->tipPreviewGameObjects[static_cast<size_t>(i)]->gameObject().activeSelf(),
                  i == count - 1);

    // Fewer texts than pictures: the tips are as many as the texts; none: nothing shown.
    tips->Close();
    // With one text left there is one tip, whatever the number of pictures. The pick of 5 then
    // wraps to 5 % 1 = 0.
    tips->labelsGameObjects.resize(1);
    EXPECT_EQ(tips->tipCount(), 1);
    world.pick = 5;
    ui->ShowPopUp<ArenaResultWindow>();
    EXPECT_EQ(tips->current, 0);
    tips->Close();
    tips->labelsGameObjects.clear();
    ui->ShowPopUp<ArenaResultWindow>();
    // The fake would answer 0 for an empty list, so the -1 comes from the window itself.
    EXPECT_EQ(tips->current, -1);
    // The pictures still exist, but without texts none may stay visible.
    for (const auto& picture : tips->tipPreviewGameObjects)
        EXPECT_FALSE(picture->gameObject().activeSelf());
}

}  // namespace
}  // namespace tharnvale::testing
