/*
 * Runs the character creation screen, passing changes of look on to ICreationOperations, which
 * holds the previewed character. Opening resets the class, the tabs and the name panel;
 * Registration checks the name, turns the locker on and asks for the character, and Refused undoes
 * that if the request fails. The chosen class is kept in lastSelectedClass_, because it has to be
 * applied again after each body or preset change. Answers that arrive later come through a Ref to
 * the window, which reads as null once the window is gone.
 */
#include "game/ui/windows/character_creation_window.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/text/utf8.h"
#include "game/base/application.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/ui/creation/character_name_rule.h"
#include "game/ui/creation/creation_operations.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/widgets/player_text.h"

namespace tharnvale {

std::span<const TemplateCallback<CharacterCreationWindow>>
CharacterCreationWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<CharacterCreationWindow> rows[] = {
        {"ShowInsertName", &CharacterCreationWindow::ShowInsertName},
        {"HideInsertName", &CharacterCreationWindow::HideInsertName},
        {"Registration", &CharacterCreationWindow::Registration},
    };
    return rows;
}

ICreationOperations& CharacterCreationWindow::Ops() const {
    // Looked up on each call and not stored, so the window always works with the current
    // implementation.
    return ICreationOperations::Current();
}

void CharacterCreationWindow::InitWindow() {
    closeButton_ = Part<engine::UIButton>("closeButton");
    nameInput_ = Part<engine::UIInput>("panelInsertName/nameInput");
    panelInsertName_ = Part<engine::UIWidget>("panelInsertName");
    locker_ = PartObject("locker");
    if (engine::UIInput* input = nameInput_.get()) {
        // Limits what can be typed; Registration still puts the text through CheckCreationName.
        input->SetValidation(engine::UIInputValidation::Name);
        input->SetCharacterLimit(kPlayerTextMaxLength);
    }
    for (ContextButtonsSwitcher* s :
         gameObject().GetComponentsInChildren<ContextButtonsSwitcher>(true))
        contextSwitchers_.emplace_back(s);
    for (ContextTab* t : gameObject().GetComponentsInChildren<ContextTab>(true))
        contextTabs_.emplace_back(t);
    // Only the switcher at "Tabs" goes into this list, so ShowFirstTab leaves the other switchers
    // as they are.
    if (auto* first = Part<ContextButtonsSwitcher>("Tabs")) firstTabsFromTree_.emplace_back(first);

    // All switchers are initialised before any tab.
    for (const auto& s : contextSwitchers_)
        if (s) s->Init();
    for (const auto& t : contextTabs_)
        if (t) t->Init();
    if (engine::UIButton* close = closeButton_.get()) {
        // Keeps a repeated InitWindow from subscribing ToLobby twice.
        close->onClick.Clear();
        close->onClick.Subscribe(engine::Bind(this, &CharacterCreationWindow::ToLobby));
    }
    UIWindow::InitWindow();
}

UIWindow* CharacterCreationWindow::Open() {
    // A registration that was not refused leaves the locker on, so each opening turns it off.
    if (engine::SceneObject* l = locker_.get()) l->SetActive(false);
    // Close leaves 0 here, and ChangeClass(0) would then return as unchanged. No class has index
    // -1, so the first class is applied on every opening.
    lastSelectedClass_ = -1;
    if (engine::UIWidget* panel = panelInsertName_.get()) panel->SetAlpha(0.0f);
    ChangeClass(0);
    ShowFirstTab();
    // Hidden until the count arrives, and it stays hidden for a count of 0.
    if (engine::UIButton* close = closeButton_.get()) close->gameObject().SetActive(false);
    // Numbers each opening so that a late answer can be told apart: if the window is closed and
    // reopened, an answer to opening 1 finds opening_ at 2 and is ignored.
    const int opening = ++opening_;
    engine::Ref<CharacterCreationWindow> self(this);
    Ops().CheckCountOfCharacters([self, opening](int count) {
        CharacterCreationWindow* window = self.get();
        if (!window || window->opening_ != opening || !window->isOpen()) return;
        if (engine::UIButton* close = window->closeButton_.get())
            close->gameObject().SetActive(count > 0);
    });
    WrapperChanged.Raise();
    return UIWindow::Open();
}

UIWindow* CharacterCreationWindow::Close() {
    lastSelectedClass_ = 0;
    return UIWindow::Close();
}

// The flow.

void CharacterCreationWindow::ChangeClass(int index) {
    // Choosing the same class again does nothing. Code that needs it applied anew sets the field
    // to -1 first or calls ApplyClassIndex directly.
    if (index == lastSelectedClass_) return;
    const auto& balance = GameData::Current().CharacterBalance;
    if (!balance) {
        // Nothing loaded (a bare test or tool): there are no classes to complain about.
        engine::Log::Warning("CharacterCreationWindow: no class data is loaded");
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= balance->ClassInfo.size()) {
        engine::Log::Error("CharacterCreationWindow: no class " + std::to_string(index) +
                           "; the preview keeps its class");
        return;
    }
    // Stored only after the range check, so a refused index leaves the earlier choice for later
    // preset changes.
    lastSelectedClass_ = index;
    Ops().ApplyClassIndex(index);
}

void CharacterCreationWindow::ChangeCharacterGender(int gender) {
    const std::optional<CharacterWrapperData> preset = CharacterStaticInfo::GetPreset(gender, 0);
    // Both conditions must hold, so a preset found for a gender other than 0 or 1 is refused too.
    if (gender < 0 || gender > 1 || !preset) {
        engine::Log::Error("CharacterCreationWindow: no preset 0 for gender " +
                           std::to_string(gender) + "; the preview stays as it is");
        return;
    }
    Ops().RebuildBody(*preset);
    ForceUpdate();
    Ops().ShowHelmet(true);
    // The class has not changed, so ChangeClass would return early; the direct call puts its items
    // on the rebuilt body.
    Ops().ApplyClassIndex(lastSelectedClass_);
}

void CharacterCreationWindow::ChangePresset(int index) {
    const std::optional<CharacterWrapperData> preset =
        CharacterStaticInfo::GetPreset(PreviewGender(), index);
    if (!preset) {
        engine::Log::Error("CharacterCreationWindow: no preset " + std::to_string(index) +
                           " for gender " + std::to_string(PreviewGender()) +
                           "; the preview stays as it is");
        return;
    }
    Ops().ResetCharacter(*preset);
    ForceUpdate();
    Ops().ShowHelmet(true);
    // Same order as for a gender change: new look, update, helmet, then the class on top.
    Ops().ApplyClassIndex(lastSelectedClass_);
}

void CharacterCreationWindow::ShowFirstTab() {
    for (const auto& s : firstTabsFromTree_)
        if (s) s->ActivateTab(0);
}

void CharacterCreationWindow::FrameBody(bool body) {
    // The helmet follows the camera: on for the whole body, off for the close view so that the
    // face can be seen.
    Ops().SetCameraDistance(body ? kBodyDistance : kFaceDistance);
    Ops().ShowHelmet(body);
}

// The name.

void CharacterCreationWindow::ShowInsertName() {
    // The panel is shown and hidden through its alpha and is not deactivated.
    if (engine::UIWidget* panel = panelInsertName_.get()) panel->SetAlpha(1.0f);
    if (engine::UIInput* input = nameInput_.get()) {
        // Each showing starts empty, so a name from an earlier attempt does not come back.
        input->SetText("");
        input->OnSelect(true);
    }
}

void CharacterCreationWindow::HideInsertName() {
    if (engine::UIWidget* panel = panelInsertName_.get()) panel->SetAlpha(0.0f);
}

void CharacterCreationWindow::ShowError(const std::string& text, const std::string& title) {
    // Without a window manager or a popup the message is not shown; callers do not learn of it.
    if (UISingleton* ui = UISingleton::Current())
        if (ErorrPopUp* popup = ui->ShowPopUp<ErorrPopUp>())
            popup->SetStatus(text, title, nullptr, "Recconect");
}

void CharacterCreationWindow::Registration() {
    // A missing input field counts as an empty name and is left to the name check.
    const std::string typed = nameInput_ ? nameInput_->text() : std::string();
    const CreationNameCheck check = CheckCreationName(typed);
    // Returns before the panel is hidden, so the typed name stays there to be corrected.
    if (!check.ok()) return ShowError(check.error, check.title);
    HideInsertName();
    if (engine::UIInput* input = nameInput_.get()) input->OnSelect(false);
    // Stays on while the request runs; Refused turns it off, and so does the next Open.
    if (engine::SceneObject* l = locker_.get()) l->SetActive(true);
    engine::Log::Info("CharacterCreationWindow: registering '" + check.name + "'");
    engine::Ref<CharacterCreationWindow> self(this);
    // Sends the name as the check returned it, not the raw text. The callback handles refusals
    // only, and nothing here closes the window on success.
    Ops().CreateCharacter(check.name, [self](const std::string& why) {
        if (CharacterCreationWindow* window = self.get()) window->Refused(why);
    });
}

void CharacterCreationWindow::Refused(const std::string& why) {
    engine::Log::Error("CharacterCreationWindow: the character was not made: " + why);
    if (engine::SceneObject* l = locker_.get()) l->SetActive(false);
    // Making it put the class's full equipment on the preview; its preview items return.
    const int chosen = lastSelectedClass_;
    // Makes ChangeClass see a change: with class 2 chosen, the field goes from 2 to -1, and
    // ChangeClass(2) then applies it again.
    lastSelectedClass_ = -1;
    ChangeClass(chosen);
    ShowError("The character was not made: " + why, "Not Created");
}

void CharacterCreationWindow::ToLobby() {
    // Closes first, so the window is already shut when the lobby state is requested.
    Close();
    IApplication::Current().AddNextState(GameStates::LobbyState, false);
}

// Forwarders.

int CharacterCreationWindow::PreviewGender() const {
    const CharacterWrapperData* look = Ops().Look();
    // Gender 0 stands in while there is no previewed look, so ChangePresset can still search for a
    // preset.
    return look ? look->Gender : 0;
}

const CharacterWrapperData* CharacterCreationWindow::PreviewLook() const {
    // May be null, as PreviewGender allows for, so callers need to test it.
    return Ops().Look();
}

void CharacterCreationWindow::ChangeCharacterColor(float v) {
    // This and the setters below pass their values on without a range check, and unlike a preset
    // change they do not call ForceUpdate or reapply the class.
    Ops().SetSkinColor(v);
}
void CharacterCreationWindow::ChangeHair(int id) {
    Ops().SetHair(id);
}
void CharacterCreationWindow::ChangeHairColor(const engine::Color& c) {
    Ops().SetHrColor(c);
}
void CharacterCreationWindow::ChangeFirstSpecial(int id) {
    Ops().SetFirstSpecial(id);
}
void CharacterCreationWindow::ChangeSecondSpecial(int id) {
    Ops().SetSecondSpecial(id);
}
void CharacterCreationWindow::ChangeFirstSpecialColor(const engine::Color& c) {
    Ops().SetFirstSpecialColor(c);
}
void CharacterCreationWindow::ChangeSecondSpecialColor(const engine::Color& c) {
    Ops().SetSecondSpecialColor(c);
}
void CharacterCreationWindow::ChangeEyeIrisColor(const engine::Color& c) {
    Ops().SetEyeColor(c);
}
void CharacterCreationWindow::ChangeEyeIrisColorSaturate(float a) {
    Ops().SetEyeColorSaturate(a);
}
void CharacterCreationWindow::ChangeEyeShadowColor(const engine::Color& c) {
    Ops().SetEyeShadowColor(c);
}
void CharacterCreationWindow::ChangeEyeShadowColorSaturate(float a) {
    Ops().SetEyeShadowColorSaturate(a);
}
void CharacterCreationWindow::ChangeLipColor(const engine::Color& c) {
    Ops().SetLipColor(c);
}
void CharacterCreationWindow::ChangeLipColorSaturate(float a) {
    Ops().SetLipColorSaturate(a);
}
void CharacterCreationWindow::ChangeBlendShape(int id, float weight) {
    // The id and weight go through as given; any limits are up to the operations behind it.
    Ops().SetBlendShape(id, weight);
}

}  // namespace tharnvale
