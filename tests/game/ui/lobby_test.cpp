/*
 * Drives the lobby window against an in-memory character store and checks what it asks of the
 * store and the application. The store's callbacks come through the main-thread queue, so a test
 * sees the locked window first and the outcome after Advance. Writes go to lobby.calls and state
 * changes to requests(), both in call order. The window allows one leaving action per opening, so
 * a test shows it again before trying another.
 */
#include <gmock/gmock.h>

#include "game/ui/window_factory.h"
#include "game/ui/windows/lobby_window.h"
#include "login_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;
using GS = GameStates;

// The calls list records the writes. Reads such as GetPosition leave no entry, nor does selecting
// a character, which is visible in current.
class FakeLobby final : public ILobbyOperations {
public:
    std::vector<LobbyCharacter> GetNameGUIDOfCharacters() override { return characters; }
    std::string GetCurrentCharacterName() override {
        for (const auto& c : characters)
            if (c.guid == current) return c.name;
        return {};
    }
    std::string MainCharacterGUID() override { return current; }
    void SelectCharacterByGuid(const std::string& guid) override { current = guid; }
    void GetPosition(engine::Action<int, const std::string&> answer) override {
        // Copies scene at the time of the call, so a later change by the test does not alter an
        // answer already queued.
        Later([answer, s = scene] { answer(s, "1;2;3"); });
    }
    void SetActiveScene(int s) override { calls.push_back("activeScene " + std::to_string(s)); }
    void GetLastCheckPoint(const std::string&, engine::Action<int> answer) override {
        Later([answer] { answer(7); });
    }
    void SetLastCheckPoint(int key) override {
        calls.push_back("lstCheckPoint " + std::to_string(key));
    }
    void CheckProgress(const std::string&, engine::Action<int> answer) override {
        Later([answer] { answer(3); });
    }
    void SetProgress(int p) override { calls.push_back("Progress " + std::to_string(p)); }
    void InsertPosition(const std::string& p) override { calls.push_back("InsertPosition " + p); }
    // Removes the character at once and queues just the callback, so a count requested from that
    // callback no longer includes it.
    void DeleteCharacter(const std::string& guid, engine::Action<> done) override {
        calls.push_back("Delete " + guid);
        std::erase_if(characters, [&](const LobbyCharacter& c) { return c.guid == guid; });
        Later(done);
    }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        Later([count, n = static_cast<int>(characters.size())] { count(n); });
    }
    void DisableCamera() override { calls.push_back("DisableCamera"); }

    std::vector<LobbyCharacter> characters;
    std::string current;
    int scene = 0;
    std::vector<std::string> calls;

private:
    // Posting makes the answer arrive after the asking call has returned, which lets a test look
    // at the window while it waits.
    static void Later(engine::Action<> a) {
        engine::Engine::Current().mainThreadQueue().Post(std::move(a));
    }
};

class LobbyTest : public LinkedUITest {
protected:
    LobbyTest() {
        lobby.characters = {{"Ann", "g-ann"}, {"Bo", "g-bo"}, {"Cy", "g-cy"}};
        lobby.current = "g-ann";
        ILobbyOperations::Set(&lobby);
    }
    std::vector<std::string> ButtonTexts(const LobbyWindow& window) {
        std::vector<std::string> out;
        for (const auto& b : window.currentLabels())
            out.push_back(
                b->transform().Find("Label")->gameObject().GetComponent<engine::UILabel>()->text());
        return out;
    }
    bool Locked(const LobbyWindow& window) { return Active(window, "locker"); }

    FakeLobby lobby;
};

TEST_F(LobbyTest, ButtonsFollowTheListAndAreReusedAtEachOpening) {
    LobbyWindow* window = ui->ShowWindow<LobbyWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_THAT(ButtonTexts(*window), ElementsAre("Ann", "Bo", "Cy"));
    EXPECT_EQ(window->currentLabels()[1]->callbackValue(), "g-bo");
    const auto first = window->currentLabels();

    lobby.characters.pop_back();
    // The manager shows the same window object again, which is why the old pointer is still used
    // below.
    ui->ShowWindow<LobbyWindow>();
    EXPECT_THAT(ButtonTexts(*window), ElementsAre("Ann", "Bo"));
    EXPECT_EQ(window->pooledButtons(), 1u);
    // Counts inactive buttons too: 2 in use and 1 in the pool make the 3 of the first opening, so
    // none was built for the second.
    EXPECT_EQ(window->gameObject().GetComponentsInChildren<SimpleLobbyButton>(true).size(), 3u);
    // The last pooled button is taken first: the first opening's buttons in reverse order.
    EXPECT_EQ(window->currentLabels()[0].get(), first[2].get());

    window->currentLabels()[1]->OnPress(true);
    window->currentLabels()[1]->OnPress(false);
    EXPECT_EQ(lobby.current, "g-bo");
}

// What follows a deletion depends on how many characters are left. Going from 3 to 2 restarts the
// current state, while going from 1 to 0 requests character creation.
TEST_F(LobbyTest, DeleteAsksWithTheNameThenReloadsOrGoesToCreation) {
    LobbyWindow* window = ui->ShowWindow<LobbyWindow>();
    window->Selected("g-bo");
    window->ShowDeleteCharacter();
    EXPECT_EQ(Text(*window, "_acceptWidget/_labelDeleteCharacter"), "Delete \"Bo\" Character?");
    const auto* confirm =
        window->transform().Find("_acceptWidget")->gameObject().GetComponent<engine::UIWidget>();
    EXPECT_FLOAT_EQ(confirm->alpha(), 1.0f);
    // Hiding the question keeps the selection, so the deletion below still removes g-bo.
    window->HideDeleteCharacter();
    EXPECT_FLOAT_EQ(confirm->alpha(), 0.0f);

    window->DeleteCharacter();
    window->DeleteCharacter();  // once per opening
    EXPECT_TRUE(Locked(*window));
    Advance(0.1f);
    EXPECT_THAT(lobby.calls, ElementsAre("Delete g-bo"));
    EXPECT_EQ(RecordingApplication::Instance().restarts, 1);
    EXPECT_TRUE(requests().empty());

    lobby.characters = {{"Ann", "g-ann"}};
    lobby.current = "g-ann";
    ui->ShowWindow<LobbyWindow>();
    EXPECT_FALSE(Locked(*window));
    window->DeleteCharacter();
    Advance(0.1f);
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::CharacterCreationState, false}));
}

// The first call wins: the later ones add neither a request nor a store write, and leaving also
// empties the list of buttons.
TEST_F(LobbyTest, OneLeavingActionPerOpening) {
    LobbyWindow* window = ui->ShowWindow<LobbyWindow>();
    window->CreateCharacterWindow();
    window->CreateCharacterWindow();
    window->EnterWorld();
    window->DeleteCharacter();
    Advance(0.1f);
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::CharacterCreationState, false}));
    EXPECT_TRUE(lobby.calls.empty());
    EXPECT_TRUE(window->currentLabels().empty());
}

struct SceneCase {
    int scene;
    std::vector<std::pair<GS, bool>> requests;
};

TEST_F(LobbyTest, EnterGoesToTheStoredSceneOrUnlocksOnABadOne) {
    for (const SceneCase& c :
         {SceneCase{0, {{GS::OpenWorldState, false}}}, SceneCase{1, {{GS::NexusState, false}}},
          SceneCase{2, {{GS::SingleArenaState, false}}}, SceneCase{3, {}}, SceneCase{-1, {}}}) {
        // Both records outlast an iteration, so they are emptied to compare one scene at a time.
        requests().clear();
        lobby.calls.clear();
        lobby.scene = c.scene;
        LobbyWindow* window = ui->ShowWindow<LobbyWindow>();
        window->EnterWorld();
        EXPECT_TRUE(Locked(*window));
        Advance(0.1f);
        EXPECT_EQ(requests(), c.requests) << c.scene;
        // A refused scene unlocks the window and re-arms the one-shot, so the player can act
        // again. For scene 3 the error must contain the guid and the number 3.
        if (c.requests.empty()) {
            EXPECT_FALSE(Locked(*window));
            EXPECT_FALSE(window->oneShot());
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                                     "'g-ann' is stored in scene " + std::to_string(c.scene)));
        } else {
            // ElementsAre fixes the order as well: scene, checkpoint, progress, then position. The
            // values 7, 3 and 1;2;3 are the fake's own answers passed on unchanged.
            EXPECT_THAT(lobby.calls,
                        ElementsAre("activeScene " + std::to_string(c.scene), "lstCheckPoint 7",
                                    "Progress 3", "InsertPosition 1;2;3"));
        }
    }
}

// A template without one of the lobby's widgets: one error naming the window and the widget,
// and everything else still works.
TEST_F(LobbyTest, AMissingWidgetIsNamedOnceAndTheRestWorks) {
    // Removes the button between making the window and InitWindow, which looks up the parts.
    // DestroyImmediate is used because the object has to be gone before that lookup.
    const auto build = [](engine::Transform& parent, const std::string& name) -> UIWindow* {
        UIWindow* made = MakeWindow<LobbyWindow>(parent, name);
        engine::Engine::Current().DestroyImmediate(
            &made->transform().Find("_deleteButton")->gameObject());
        made->InitWindow();
        return made;
    };
    auto* window = static_cast<LobbyWindow*>(build(ui->transform(), "LobbyWindow"));
    const auto errors = [&] {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Error;
        return n;
    };
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LobbyWindow: no such part '_deleteButton'"));
    window->Open();
    EXPECT_EQ(window->currentLabels().size(), 3u);
    window->EnterWorld();
    Advance(0.1f);
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::OpenWorldState, false}));
}

TEST_F(LobbyTest, BackToLoginStartsOverWithTheCameraOff) {
    LobbyWindow* window = ui->ShowWindow<LobbyWindow>();
    // No Advance follows: the request and the camera call are made before BackToLogin returns.
    window->BackToLogin();
    EXPECT_THAT(requests(), ElementsAre(std::pair{GS::EnterGameState, false}));
    EXPECT_THAT(lobby.calls, ElementsAre("DisableCamera"));
}

}  // namespace
}  // namespace tharnvale::testing
