/*
 * Fills a pooled list of character buttons and turns the lobby's clicks into requests to the
 * current ILobbyOperations, most of which end in a change of application state. Open rebuilds the
 * list; a press on a character only passes its guid on, so entering and deleting ask the
 * operations who is current instead of remembering the pick here. Answers arrive after the call
 * has returned, so their handlers look the operations up again and, where they use the window,
 * check that it still exists. Enter, create and delete share oneShot_: whichever sets it first
 * blocks the other two until Open or Unlock clears it.
 */
#include "game/ui/windows/lobby_window.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_templates.h"
#include "game/base/application.h"
#include "game/ui/windows/lobby_operations.h"

namespace tharnvale {

// The array is static because the returned span only points at it and must stay valid after the
// call.
std::span<const TemplateCallback<LobbyWindow>> LobbyWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<LobbyWindow> rows[] = {
        {"BackToLogin", &LobbyWindow::BackToLogin}};
    return rows;
}

// The parts have to be looked up before the Bind calls, because Bind reads each button reference
// at that moment and attaches nothing to an empty one.
void LobbyWindow::InitWindow() {
    _acceptDeleteButton = Part<engine::UIButton>("_acceptWidget/_acceptDeleteButton");
    _acceptWidget = Part<engine::UIWidget>("_acceptWidget");
    _cancelDeleteButton = Part<engine::UIButton>("_acceptWidget/_cancelDeleteButton");
    _createCharButton = Part<engine::UIButton>("_createCharButton");
    _deleteButton = Part<engine::UIButton>("_deleteButton");
    _enterWorldButton = Part<engine::UIButton>("_enterWorldButton");
    _labelDeleteCharacter = Part<engine::UILabel>("_acceptWidget/_labelDeleteCharacter");
    _uiGrid = Part<engine::UIGrid>("uIScrollView/_uiGrid");
    uIScrollView = Part<engine::UIScrollView>("uIScrollView");
    locker = PartObject("locker");

    Bind(_enterWorldButton, &LobbyWindow::EnterWorld);
    Bind(_createCharButton, &LobbyWindow::CreateCharacterWindow);
    Bind(_deleteButton, &LobbyWindow::ShowDeleteCharacter);
    Bind(_acceptDeleteButton, &LobbyWindow::DeleteCharacter);
    Bind(_cancelDeleteButton, &LobbyWindow::HideDeleteCharacter);
    UIWindow::InitWindow();
}

void LobbyWindow::Bind(const engine::Ref<engine::UIButton>& button,
                       void (LobbyWindow::*operation)()) {
    if (engine::UIButton* b = button.get()) b->onClick.Subscribe(engine::Bind(this, operation));
}

// Looks the operations up at each call instead of keeping the pointer, so a change made through
// Set takes effect at once. Callers still have to handle null; only the warning is done for them.
ILobbyOperations* LobbyWindow::Operations() const {
    ILobbyOperations* operations = ILobbyOperations::Current();
    if (!operations) engine::Log::Warning("LobbyWindow: no player operations are set");
    return operations;
}

UIWindow* LobbyWindow::Open() {
    // A successful EnterWorld leaves the locker up and oneShot_ set, so a new opening has to clear
    // both.
    Unlock();
    oneShot_ = false;
    HideDeleteCharacter();
    // Needed here for the case without operations, where BuildLabels does not run and the buttons
    // of an earlier opening would stay. Otherwise the second call inside BuildLabels finds an
    // empty list.
    CasheSelectCharacterButtons();
    if (ILobbyOperations* operations = Operations())
        BuildLabels(operations->GetNameGUIDOfCharacters());
    PlaySound("popup");
    return UIWindow::Open();
}

// Character buttons.

void LobbyWindow::BuildLabels(const std::vector<LobbyCharacter>& characters) {
    CasheSelectCharacterButtons();
    for (const LobbyCharacter& character : characters)
        if (SimpleLobbyButton* button = GetSelectCharacterButton(character))
            _currentLabelList.push_back(button);
    if (engine::UIScrollView* view = uIScrollView.get()) view->ResetPosition();
    if (engine::UIGrid* grid = _uiGrid.get()) grid->Reposition();
}

// Reuses a pooled button or builds one from the template. Its number is the length of the list
// before BuildLabels appends it: with two characters listed, the third becomes "Character2". A
// null result is not appended, so the numbers have no gaps.
SimpleLobbyButton* LobbyWindow::GetSelectCharacterButton(const LobbyCharacter& character) {
    engine::Transform* grid = _uiGrid ? &_uiGrid->transform() : &transform();
    SimpleLobbyButton* button = nullptr;
    // Pool entries whose button has been destroyed give null and are dropped; the loop ends at the
    // first live button or an empty pool.
    while (!button && !_poolCharButtons.empty()) {
        button = _poolCharButtons.back().get();
        _poolCharButtons.pop_back();
    }
    if (button) {
        button->transform().SetParent(grid, false);
    } else {
        engine::SceneObject* made =
            gameObject().engine().System<engine::UITemplates>().Build(kButtonTemplate, grid, {});
        button = made ? made->GetComponent<SimpleLobbyButton>() : nullptr;
        if (!button) {
            // Without this the useless object would stay under the grid.
            if (made) engine::Destroy(made);
            engine::Log::Error(std::string("LobbyWindow: template '") + kButtonTemplate +
                               "' makes no character button");
            return nullptr;
        }
        if (auto* drag = made->GetComponent<engine::UIDragScrollView>())
            drag->SetScrollView(uIScrollView.get());
        // Subscribed at creation only, since a pooled button keeps its handler. Subscribing again
        // on reuse would make one press call Selected twice.
        button->Pressed.Subscribe(engine::Bind(this, &LobbyWindow::Selected));
    }
    // Named by place, so that scripts and tools can point at the n-th character.
    button->gameObject().SetName("Character" + std::to_string(_currentLabelList.size()));
    // Set for new and reused buttons alike: a pooled one still carries the guid and text of its
    // former character and was disabled on its way into the pool.
    button->SetCallbackValue(character.guid);
    button->SetText(character.name);
    button->SetEnable(true);
    return button;
}

// Puts the listed buttons into the pool, disabled and moved from the grid to the window so that
// they take no place in the next layout. References to destroyed buttons are simply forgotten.
void LobbyWindow::CasheSelectCharacterButtons() {
    for (const engine::Ref<SimpleLobbyButton>& ref : _currentLabelList) {
        SimpleLobbyButton* button = ref.get();
        if (!button) continue;
        _poolCharButtons.push_back(ref);
        button->transform().SetParent(&transform(), false);
        button->SetEnable(false);
    }
    _currentLabelList.clear();
}

void LobbyWindow::Selected(std::string guid) {
    if (ILobbyOperations* operations = Operations()) operations->SelectCharacterByGuid(guid);
}

// Deleting.

void LobbyWindow::ShowDeleteCharacter() {
    if (engine::UIWidget* widget = _acceptWidget.get()) widget->SetAlpha(1.0f);
    ILobbyOperations* operations = Operations();
    if (engine::UILabel* label = _labelDeleteCharacter.get(); label && operations)
        label->SetText("Delete \"" + operations->GetCurrentCharacterName() + "\" Character?");
}

void LobbyWindow::HideDeleteCharacter() {
    if (engine::UIWidget* widget = _acceptWidget.get()) widget->SetAlpha(0.0f);
}

void LobbyWindow::DeleteCharacter() {
    if (oneShot_) return;
    ILobbyOperations* operations = Operations();
    if (!operations) return;
    // Set after the null check, so that missing operations do not leave the lobby blocked.
    oneShot_ = true;
    if (engine::SceneObject* l = locker.get()) l->SetActive(true);
    // These callbacks hold no reference to the window, so the follow-up does not depend on it. A
    // count of 0 leads to character creation; 1 or more restarts the current state.
    operations->DeleteCharacter(operations->MainCharacterGUID(), [] {
        IApplication::Current().DeferredInvoke([] {
            ILobbyOperations* ops = ILobbyOperations::Current();
            if (!ops) return;
            ops->CheckCountOfCharacters([](int count) {
                if (count <= 0)
                    IApplication::Current().AddNextState(GameStates::CharacterCreationState, false);
                else
                    IApplication::Current().RestartCurrentState();
            });
        });
    });
}

// Leaving.

void LobbyWindow::CreateCharacterWindow() {
    if (oneShot_) return;
    oneShot_ = true;
    CasheSelectCharacterButtons();
    IApplication::Current().AddNextState(GameStates::CharacterCreationState, false);
}

// Collects what the world needs in a chain where each answer starts the next request: scene and
// position, check point, progress, then EnterScene. The guid is read once, so the check point and
// progress belong to the same character even if the selection changes meanwhile. The position is
// captured by value because the reference may not outlive its callback.
void LobbyWindow::EnterWorld() {
    if (oneShot_) return;
    ILobbyOperations* operations = Operations();
    if (!operations) return;
    oneShot_ = true;
    if (engine::SceneObject* l = locker.get()) l->SetActive(true);
    const std::string guid = operations->MainCharacterGUID();
    engine::Ref<LobbyWindow> self(this);
    operations->GetPosition([self, guid](int scene, const std::string& position) {
        ILobbyOperations* ops = ILobbyOperations::Current();
        if (!ops || !self.get()) return;
        ops->SetActiveScene(scene);
        ops->GetLastCheckPoint(guid, [self, guid, scene, position](int checkPoint) {
            ILobbyOperations* ops2 = ILobbyOperations::Current();
            if (!ops2 || !self.get()) return;
            ops2->SetLastCheckPoint(checkPoint);
            ops2->CheckProgress(guid, [self, scene, position](int progress) {
                IApplication::Current().DeferredInvoke([self, scene, position, progress] {
                    if (LobbyWindow* window = self.get())
                        window->EnterScene(scene, position, progress);
                });
            });
        });
    });
}

void LobbyWindow::EnterScene(int scene, const std::string& position, int progress) {
    ILobbyOperations* operations = Operations();
    if (!operations) return Unlock();
    operations->SetProgress(progress);
    // The scene number indexes kWorlds, so 1 gives NexusState, while 3 or -1 would read outside
    // the array. No state change follows a bad number, hence the Unlock.
    if (scene < 0 || scene > 2) {
        engine::Log::Error("LobbyWindow: character '" + operations->MainCharacterGUID() +
                           "' is stored in scene " + std::to_string(scene) +
                           ", which is no world; the lobby stays");
        return Unlock();
    }
    // Has to come before the state change, as the position is meant for the next world that loads.
    operations->InsertPosition(position);
    static constexpr GameStates kWorlds[] = {GameStates::OpenWorldState, GameStates::NexusState,
                                             GameStates::SingleArenaState};
    IApplication::Current().AddNextState(kWorlds[scene], false);
}

void LobbyWindow::Unlock() {
    oneShot_ = false;
    if (engine::SceneObject* l = locker.get()) l->SetActive(false);
}

void LobbyWindow::BackToLogin() {
    if (ILobbyOperations* operations = Operations()) operations->DisableCamera();
    IApplication::Current().AddNextState(GameStates::EnterGameState, false);
}

}  // namespace tharnvale
