// The heads-up display's touch controls, lock-on mark and character labels.

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_templates.h"
#include "engine/ui/ui_widget.h"
#include "game/camera_input/input_wrapper.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/hud/hud_player.h"

namespace tharnvale {

namespace {

InputWrapper& Input() {
    return Singleton<InputWrapper>::Current();
}

}  // namespace

// Null for a number outside 0 to 4 as well as for a control the template lacks, so callers test
// one result for both cases.
TouchElement* GamePlayWindow::touchElement(int i) const {
    if (i < 0 || i >= static_cast<int>(touchElements.size())) return nullptr;
    return touchElements[static_cast<size_t>(i)].get();
}

void GamePlayWindow::InitControls() {
    // stick_ and element 0 refer to the same component: the typed reference gives access to the
    // axis and sprint events, while the array entry lets loops over all controls include the
    // stick.
    stick_ = Part<JoystickController>(kControlPaths[0]);
    touchElements[0] = stick_.get();
    for (size_t i = 1; i < touchElements.size(); ++i)
        touchElements[i] = Part<ActionButton>(kControlPaths[i]);
    lockTargetMark = Part<LockTargetMark>("LockTargetMark");
    PingLockMark = PartObject("PingLockMark");
    BossLbl = Part<CharacterGameplayLabel>("BossLbl");
    // The ping mark and the boss bar start hidden whatever state the template gives them; PingMark
    // shows the one and a boss joining shows the other.
    if (engine::SceneObject* ping = PingLockMark.get()) ping->SetActive(false);
    if (CharacterGameplayLabel* boss = BossLbl.get()) boss->gameObject().SetActive(false);
}

// --- controls ---

void GamePlayWindow::SetupJoystick() {
    JoystickController* stick = stick_.get();
    if (!stick) return;
    // Only the axis listener is replaced here; the sprint one follows it below.
    stick->OnJoydeltaChanged = {};
    // The axis listener is empty during this call, so an axis change raised while the stick is
    // being placed would not reach the input hub.
    PlaceStick();
    stick->OnJoydeltaChanged = engine::Bind(this, &GamePlayWindow::JoystickDeltaChanged);
    stick->SprintChanged = engine::Bind(this, &GamePlayWindow::SprintChanged);
}

void GamePlayWindow::SetupBasicActionButton() {
    for (const auto& control : touchElements)
        if (TouchElement* c = control.get()) c->gameObject().SetActive(true);
    // Indexed by control number. Entry 0 is an empty filler, because the stick reports through its
    // axis and sprint events and the loop below starts at 1. Pressed is assigned rather than added
    // to, so a repeated setup still gives one call for each press.
    const engine::Action<> presses[] = {
        {},
        engine::Bind(this, &GamePlayWindow::Dodge),
        engine::Bind(this, &GamePlayWindow::LockPressed),
        engine::Bind(this, &GamePlayWindow::SendAttackEvent),
        engine::Bind(this, &GamePlayWindow::BlockChange),
    };
    for (size_t i = 1; i < touchElements.size(); ++i)
        if (TouchElement* c = touchElements[i].get()) c->Pressed = presses[i];
}

// Undoes SetupJoystick and SetupBasicActionButton: the controls stop calling into this window and
// are switched off, and both setups are needed to bring them back. The stick's two own events are
// cleared apart, since TouchElement references do not reach them.
void GamePlayWindow::DropControls() {
    for (const auto& control : touchElements) {
        if (TouchElement* c = control.get()) {
            c->Pressed = {};
            c->Realised = {};
            c->gameObject().SetActive(false);
        }
    }
    if (JoystickController* stick = stick_.get()) {
        stick->OnJoydeltaChanged = {};
        stick->SprintChanged = {};
    }
}

void GamePlayWindow::PlaceStick() {
    JoystickController* stick = stick_.get();
    if (!stick) return;
    const engine::UIRoot* root = stick->gameObject().GetComponentInParent<engine::UIRoot>();
    if (!root) return;
    // The transform's position serves as the centre just when the control has no widget; a
    // widget's centre can lie away from its transform, depending on the pivot.
    engine::Vector3 centre = stick->transform().position();
    if (const auto* w = stick->GetComponent<engine::UIWidget>()) centre = w->worldCenter();
    stick->Init(root->WorldToScreen(centre));
}

// Without a player the block control counts as unusable: it is dimmed to half alpha and its ignore
// flag is set. The herb count is refreshed on each call too, whether or not the template has a
// block control.
void GamePlayWindow::CheckBlockAvaliable() {
    IHudPlayer* player = Player();
    const bool usable = player && player->CanBlockShield();
    if (TouchElement* block = touchElement(kBlockControl)) {
        block->SetAlpha(usable ? 1.0f : kBlockUnusableAlpha);
        block->ignore = !usable;
    }
    RefreshHerbCount();
}

void GamePlayWindow::Update() {
    PlaceStick();
}

void GamePlayWindow::JoystickDeltaChanged(float vertical, float horizontal) {
    Input().ChangeDeltaPosition(vertical, horizontal);
}
void GamePlayWindow::SprintChanged(bool sprint) {
    Input().ESprint(sprint);
}
void GamePlayWindow::Dodge() {
    Input().SendDodgeEvent();
}
void GamePlayWindow::LockPressed() {
    Input().ELockTarget();
}
void GamePlayWindow::SendAttackEvent() {
    Input().SendAttackEvent();
}
void GamePlayWindow::BlockChange() {
    Input().EBlockShieldChanged();
}
void GamePlayWindow::WeaponPressed(int) {
    Input().EWantSwapWeapon();
}

// --- lock-on ---

void GamePlayWindow::PingMark(bool enabled) {
    // A lock outranks the ping: while targetLocked_ is set, even a call with true hides the mark.
    if (engine::SceneObject* ping = PingLockMark.get()) ping->SetActive(enabled && !targetLocked_);
}

// A null target means the lock ended. The ping stays hidden in that case as well, until the next
// PingMark(true).
void GamePlayWindow::TargetLocked(engine::SceneObject* target) {
    if (engine::SceneObject* ping = PingLockMark.get()) ping->SetActive(false);
    targetLocked_ = target != nullptr;
    if (LockTargetMark* mark = lockTargetMark.get()) mark->Activate(target);
}

void GamePlayWindow::HideLock() {
    targetLocked_ = false;
    if (LockTargetMark* mark = lockTargetMark.get()) mark->Activate(nullptr);
}

// --- character labels ---

void GamePlayWindow::OnCharacterJoined(engine::Transform* lookTransform,
                                       const std::string& nickname, const std::string& guid,
                                       BaseTickElement* hpElement, bool boss, bool side) {
    CharacterGameplayLabel* label = nullptr;
    if (boss) {
        // The boss uses the one bar built into the template, so no label is made, no look
        // transform is set and the bar stays out of characterLabels_. A second boss would take
        // over the same bar.
        label = BossLbl.get();
        if (!label) return;
        label->SetNickname(nickname, side);
        label->gameObject().SetActive(true);
    } else {
        engine::Transform* parent = popPanel ? &popPanel->transform() : &transform();
        engine::SceneObject* made =
            gameObject().engine().System<engine::UITemplates>().Build(kLabelTemplate, parent, {});
        label = made ? made->GetComponent<CharacterGameplayLabel>() : nullptr;
        if (!label) {
            if (made) engine::Destroy(made);
            engine::Log::Error(std::string("GamePlayWindow: template '") + kLabelTemplate +
                               "' makes no character label");
            return;
        }
        label->SetNickname(nickname, side);
        // Hidden while it is set up, so that it does not show at the template's position before it
        // has been moved to its character. With the window closed the first placement is left out.
        label->Show(false);
        label->SetLookTransform(lookTransform);
        if (isOpen()) label->UpdateLookPosition();
        label->Show(true);
        characterLabels_.push_back(label);
    }
    // The key by which damage and disconnection find this label later.
    label->GUID = guid;
    if (hpElement) {
        // The current value is set by hand first, because the event reports later changes alone
        // and a character may join already hurt.
        label->SetSliderValue(hpElement->Percent());
        hpElement->Changed += engine::Bind(label, &CharacterGameplayLabel::SetSliderValue);
    }
}

void GamePlayWindow::OnCharacterDisconnected(const std::string& guid) {
    // The boss bar belongs to the template, so it is switched off for reuse, while the labels made
    // in OnCharacterJoined are destroyed.
    if (CharacterGameplayLabel* boss = BossLbl.get(); boss && boss->GUID == guid) {
        boss->gameObject().SetActive(false);
        return;
    }
    for (auto it = characterLabels_.begin(); it != characterLabels_.end(); ++it) {
        CharacterGameplayLabel* label = it->get();
        if (!label || label->GUID != guid) continue;
        label->IGNORED = true;
        engine::Destroy(&label->gameObject());
        // The erase invalidates the iterator, so the search must end here. If two labels shared a
        // guid, one call would remove the first of them.
        characterLabels_.erase(it);
        return;
    }
}

CharacterGameplayLabel* GamePlayWindow::LabelOf(const std::string& guid) const {
    // The boss bar is tried before the list, so it wins when a guid matches both. References whose
    // label is gone are skipped, and an unknown guid gives null.
    if (CharacterGameplayLabel* boss = BossLbl.get(); boss && boss->GUID == guid) return boss;
    for (const auto& ref : characterLabels_)
        if (CharacterGameplayLabel* label = ref.get(); label && label->GUID == guid) return label;
    return nullptr;
}

void GamePlayWindow::ShowDamage(const std::string& guid, int damage) {
    ShowDamage(guid, std::to_string(damage));
}

void GamePlayWindow::ShowDamage(const std::string& guid, const std::string& text) {
    // Damage to a character without a label is dropped silently.
    if (CharacterGameplayLabel* label = LabelOf(guid)) label->ShowDamage(text);
}

}  // namespace tharnvale
