/*
 * Runs the heads-up display: it binds the template's parts once, draws the player's present values
 * on opening, and then redraws single parts as player events arrive. InitWindow must come before
 * Open, because the drawing methods work on the parts it binds. Most methods ask for the current
 * player anew and tolerate none, while the event bindings remember the player they were made on so
 * that they can be undone on that same one. The physics step moves the touch controls, target
 * mark, character labels and prompts.
 */
#include "game/ui/hud/game_play_window.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_templates.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/placeholder_windows.h"
#include "game/ui/windows/spell_windows.h"

namespace tharnvale {

// The table is static because the returned span only points at it.
std::span<const TemplateCallback<GamePlayWindow>> GamePlayWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<GamePlayWindow> rows[] = {
        {"OpenSettingsWindow", &GamePlayWindow::OpenSettingsWindow},
        {"OpenInventoryWindow", &GamePlayWindow::OpenInventoryWindow},
        {"OpenStatsWindow", &GamePlayWindow::OpenStatsWindow},
        {"OpenMMWindow", &GamePlayWindow::OpenMMWindow},
        {"UseGrass", &GamePlayWindow::UseGrass},
    };
    return rows;
}

IHudPlayer* GamePlayWindow::Player() {
    return IHudPlayer::Current();
}

void GamePlayWindow::InitWindow() {
    for (size_t i = 0; i < attunedSpells.size(); ++i)
        attunedSpells[i] = Part<AttunedSpellsButton>("Spells/Spell" + std::to_string(i));
    changeRow = Part<SimpleTextButton>("Spells/changeRow");
    tickStatusPanel = Part<TickStatusPanel>("TickStatusPanel");
    currentWeaponSpriteButton = Part<SimpleSpriteButton>("Weapon");
    for (size_t i = 0; i < numbActivedWeapon.size(); ++i)
        numbActivedWeapon[i] = Part<engine::UISprite>("Weapon/Mark" + std::to_string(i));
    goldLabel = Part<engine::UILabel>("Gold");
    // Bars are matched to the sliders by position, so this order must follow that of
    // tickElemSliders, and there must be a path for each slider.
    static constexpr const char* kBars[] = {"Bars/Health", "Bars/Mana", "Bars/Stamina",
                                            "Bars/Balance"};
    for (size_t i = 0; i < tickElemSliders.size(); ++i)
        tickElemSliders[i] = Part<TickValueSliderWithLerpSecondarySlider>(kBars[i]);
    explabels[0] = Part<engine::UILabel>("Level/Value");
    sliderEXP = Part<engine::UIProgressBar>("Exp");
    recieved[0] = PartObject("FreePointsWaiting");
    recieved[1] = PartObject("NewItem");
    grassCount = Part<engine::UILabel>("Herb/Count");
    popPanel = PartObject("popPanel");
    InitControls();

    if (UISingleton* ui = UISingleton::Current()) hashCodeLabel = ui->NewAnimationKey();
    if (engine::UILabel* gold = goldLabel.get()) gold->SetAlpha(0.0f);
    if (SimpleTextButton* row = changeRow.get()) {
        // Subscribed here and not in AddListeners, so it lasts across closing and reopening. A
        // second subscription would flip the row twice on one press and seem to do nothing.
        row->Pressed.Subscribe([self = engine::Ref<GamePlayWindow>(this)](int) {
            if (GamePlayWindow* hud = self.get()) hud->ChangeRow();
        });
        row->CantPress(false);
    }
    for (const auto& indicator : recieved)
        if (engine::SceneObject* o = indicator.get()) o->SetActive(false);
    UIWindow::InitWindow();
}

UIWindow* GamePlayWindow::Open() {
    if (engine::SceneObject* ping = PingLockMark.get()) ping->SetActive(false);
    SetupJoystick();
    SetupBasicActionButton();
    CheckBlockAvaliable();
    // The row is reset before the redraw, which picks its part of the spell list from it.
    currentRow_ = 1;
    RedrawSpells();
    if (SimpleTextButton* row = changeRow.get()) row->SetText(numText[currentRow_]);
    for (const auto& bar : tickElemSliders)
        if (bar) bar->Subscribe();
    DrawCurrentWeaponIcon();
    // The player events are followed from the base opening on (AddListeners).
    if (UISingleton* ui = UISingleton::Current()) {
        // Showing the toast is also how it is obtained, so one that is not in progress is closed
        // again straight away.
        if (StatusInvadePopUp* toast = ui->ShowPopUp<StatusInvadePopUp>();
            toast && !toast->InProcces())
            toast->Close();
    }
    // Events tell only of changes, so the values as they stand are drawn here.
    DrawLvlUp();
    DrawExp();
    FreePointsChanged();
    RefreshHerbCount();
    if (TickStatusPanel* panel = tickStatusPanel.get()) panel->Init();
    return UIWindow::Open();
}

// Undoes what Open started, with UnSubscribe for each bar's Subscribe and Drop for the status
// panel's Init, before the base closes the window.
UIWindow* GamePlayWindow::Close() {
    DropControls();
    for (const auto& bar : tickElemSliders)
        if (bar) bar->UnSubscribe();
    if (TickStatusPanel* panel = tickStatusPanel.get()) panel->Drop();
    return UIWindow::Close();
}

void GamePlayWindow::AddListeners() {
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    // The camera is remembered so that RemoveListeners leaves this one, even if another has become
    // current by then.
    lockSource_ = &camera;
    camera.OnLockTarget += engine::Bind(this, &GamePlayWindow::TargetLocked);
    if (SimpleSpriteButton* weapon = currentWeaponSpriteButton.get())
        weapon->Pressed += engine::Bind(this, &GamePlayWindow::WeaponPressed);
    // Without a player none of the subscriptions below are made. The camera and weapon ones above
    // stand regardless, and RemoveListeners splits them the same way.
    following_ = Player();
    if (!following_) return;
    following_->InventoryChanged().Subscribe(
        engine::Bind(this, &GamePlayWindow::CheckBlockAvaliable));
    following_->SpellsAttuned().Subscribe(engine::Bind(this, &GamePlayWindow::RedrawSpells));
    following_->CurrentWeaponChanged().Subscribe(
        engine::Bind(this, &GamePlayWindow::DrawCurrentWeaponIcon));
    following_->GoldChangedVal().Subscribe(engine::Bind(this, &GamePlayWindow::DrawAddGold));
    following_->LevelChanged().Subscribe(engine::Bind(this, &GamePlayWindow::DrawLvlUp));
    following_->ExpChanged().Subscribe(engine::Bind(this, &GamePlayWindow::DrawExp));
    // A level change has two handlers: DrawLvlUp for the number and this one for the free-points
    // mark.
    following_->LevelChanged().Subscribe(engine::Bind(this, &GamePlayWindow::FreePointsChanged));
    following_->StatsUpdated().Subscribe(engine::Bind(this, &GamePlayWindow::FreePointsChanged));
}

// Mirrors AddListeners. A handler added there needs its partner here, bound to the same method, or
// it stays subscribed after removal.
void GamePlayWindow::RemoveListeners() {
    if (CameraProccesor* camera = lockSource_.get())
        camera->OnLockTarget -= engine::Bind(this, &GamePlayWindow::TargetLocked);
    lockSource_ = nullptr;
    if (SimpleSpriteButton* weapon = currentWeaponSpriteButton.get())
        weapon->Pressed -= engine::Bind(this, &GamePlayWindow::WeaponPressed);
    if (!following_) return;
    following_->InventoryChanged().Unsubscribe(
        engine::Bind(this, &GamePlayWindow::CheckBlockAvaliable));
    following_->SpellsAttuned().Unsubscribe(engine::Bind(this, &GamePlayWindow::RedrawSpells));
    following_->CurrentWeaponChanged().Unsubscribe(
        engine::Bind(this, &GamePlayWindow::DrawCurrentWeaponIcon));
    following_->GoldChangedVal().Unsubscribe(engine::Bind(this, &GamePlayWindow::DrawAddGold));
    following_->LevelChanged().Unsubscribe(engine::Bind(this, &GamePlayWindow::DrawLvlUp));
    following_->ExpChanged().Unsubscribe(engine::Bind(this, &GamePlayWindow::DrawExp));
    following_->LevelChanged().Unsubscribe(engine::Bind(this, &GamePlayWindow::FreePointsChanged));
    following_->StatsUpdated().Unsubscribe(engine::Bind(this, &GamePlayWindow::FreePointsChanged));
    // Forgetting the player makes a repeated call skip the player's events.
    following_ = nullptr;
}

void GamePlayWindow::LateUpdate() {
    for (const auto& bar : tickElemSliders)
        if (bar) bar->LUpdate();
}

// The lists hold references, so a label or prompt destroyed elsewhere reads as null and is passed
// over; its entry is not removed here.
void GamePlayWindow::FixedUpdate() {
    for (const auto& control : touchElements)
        if (TouchElement* c = control.get()) c->Execute();
    if (LockTargetMark* mark = lockTargetMark.get()) mark->Execute();
    for (const auto& label : characterLabels_)
        if (CharacterGameplayLabel* l = label.get()) l->UpdateLookPosition();
    for (const auto& prompt : popPreviews_)
        if (PopGamePlayInteractiveLabel* p = prompt.get()) p->Place();
}

// Spells.

void GamePlayWindow::ChangeRow() {
    // Rows are numbered 1 and 2 and index numText directly, so that array needs an entry at 2.
    currentRow_ = currentRow_ == 1 ? 2 : 1;
    if (SimpleTextButton* row = changeRow.get()) row->SetText(numText[currentRow_]);
    RedrawSpells();
}

// Blanks and blocks all the buttons first, then brings back those with a spell in the current row.
// Without a player they stay blank.
void GamePlayWindow::RedrawSpells() {
    for (const auto& ref : attunedSpells) {
        if (AttunedSpellsButton* button = ref.get()) {
            button->CantPress(true);
            button->Clear();
            // Without this each redraw would add another TrySpellCast, and one press would cast
            // the spell several times.
            button->Pressed.Clear();
        }
    }
    IHudPlayer* player = Player();
    if (!player) return;
    const std::vector<int> spells = player->AttunedSpells();
    // A stored list may be shorter than two rows: row 2 shows only what it holds.
    const int first = (currentRow_ - 1) * 3;
    // With 4 spells, row 2 starts at 3 and shows 1. With 2 spells the difference is -1 and is
    // clamped to 0; the size is cast to int first because an unsigned subtraction would wrap to a
    // huge number.
    const int shown = std::clamp(static_cast<int>(spells.size()) - first, 0, 3);
    for (int i = 0; i < shown; ++i) {
        AttunedSpellsButton* button = attunedSpells[static_cast<size_t>(i)].get();
        const int id = spells[static_cast<size_t>(first + i)];
        // An id of -1 is an empty slot. It is skipped without moving the others up, so 5, -1, 7
        // leaves the middle button blank and blocked.
        if (!button || id == -1) continue;
        button->Sfx = false;
        // A spell without an icon keeps the cleared sprite but can still be cast.
        if (std::optional<HudIcon> icon = player->SpellIcon(id))
            button->SetIcon(icon->atlas, icon->name);
        // The button hands this value to TrySpellCast, so a press casts by spell id, whatever row
        // or position the button shows.
        button->SetCallbackValue(id);
        button->Pressed.Subscribe(engine::Bind(this, &GamePlayWindow::TrySpellCast));
        button->CantPress(false);
    }
}

void GamePlayWindow::TrySpellCast(int id) {
    if (IHudPlayer* player = Player()) player->ExecuteSpell(id);
}

// Weapon, herb, gold, level.

void GamePlayWindow::DrawCurrentWeaponIcon() {
    IHudPlayer* player = Player();
    // Weapon slots count from 10 here: slot 11 lights mark 1. Any result outside the marks, such
    // as the -1 for no player, lights none.
    const int mark = player ? player->CWSlot() - 10 : -1;
    for (size_t i = 0; i < numbActivedWeapon.size(); ++i)
        if (engine::UISprite* s = numbActivedWeapon[i].get())
            s->SetAlpha(static_cast<int>(i) == mark ? 1.0f : 0.0f);
    // A player without a weapon icon blanks the sprite, while no player at all leaves it as it
    // was.
    if (SimpleSpriteButton* weapon = currentWeaponSpriteButton.get(); weapon && player) {
        if (std::optional<HudIcon> icon = player->CurrentWeaponIcon())
            weapon->SetSprite(icon->name, icon->atlas);
        else
            weapon->SetSprite("");
    }
    CheckBlockAvaliable();
}

void GamePlayWindow::UseGrass() {
    IHudPlayer* player = Player();
    // While events are locked the press is dropped silently; the warning below is only for having
    // no herbs.
    if (!player || player->CurrentlyEventsLocked()) return;
    if (player->CheckConsume(grassID) <= 0) {
        if (UISingleton* ui = UISingleton::Current())
            if (MiniWarningPopUp* warning = ui->ShowPopUp<MiniWarningPopUp>())
                warning->Show("Not enough healing grass");
        return;
    }
    // One herb is paid before the healing starts, and the label is read again last so that it
    // shows the count after payment.
    player->PayConsumeItem(grassID, 1);
    player->ExecuteHealing();
    RefreshHerbCount();
}

void GamePlayWindow::RefreshHerbCount() {
    IHudPlayer* player = Player();
    if (engine::UILabel* label = grassCount.get(); label && player)
        label->SetText(std::to_string(player->CheckConsume(grassID)));
}

void GamePlayWindow::DrawAddGold(int gold) {
    // Gains share one label and one animation key, and they are not added up: 50 followed by 20
    // reads +20, not +70.
    if (UISingleton* ui = UISingleton::Current())
        ui->AnimateAlfa(
            [self = engine::Ref<GamePlayWindow>(this)](float v) {
                if (GamePlayWindow* hud = self.get()) hud->AnimateGoldLabel(v);
            },
            3.0f, hashCodeLabel);
    if (engine::UILabel* label = goldLabel.get())
        label->SetText("+" + std::to_string(gold) + " gold");
}

void GamePlayWindow::AnimateGoldLabel(float v) {
    // The animated value is inverted: at 0.25 the label has alpha 0.75, and at 1 it is gone.
    if (engine::UILabel* label = goldLabel.get()) label->SetAlpha(1.0f - v);
}

void GamePlayWindow::DrawLvlUp() {
    IHudPlayer* player = Player();
    if (engine::UILabel* label = explabels[0].get(); label && player)
        label->SetText(std::to_string(player->Level()));
}

void GamePlayWindow::DrawExp() {
    IHudPlayer* player = Player();
    if (engine::UIProgressBar* bar = sliderEXP.get(); bar && player) bar->Set(player->percentExp());
}

void GamePlayWindow::FreePointsChanged() {
    IHudPlayer* player = Player();
    // With no player the mark is switched off, unlike the level and experience, which keep their
    // last values.
    if (engine::SceneObject* o = recieved[0].get())
        o->SetActive(player && player->FreePoints() > 0);
}

void GamePlayWindow::InvetoryChanged() {
    // Once lit, the mark stays until OpenInventoryWindow puts it out.
    if (engine::SceneObject* o = recieved[1].get()) o->SetActive(true);
}

// Menu buttons.

void GamePlayWindow::OpenSettingsWindow() {
    if (UISingleton* ui = UISingleton::Current())
        if (SettingsWindow* settings = ui->ShowPopUp<SettingsWindow>()) settings->SetInGame(InGame);
}

void GamePlayWindow::OpenInventoryWindow() {
    if (engine::SceneObject* o = recieved[1].get()) o->SetActive(false);
    if (UISingleton* ui = UISingleton::Current()) ui->ShowPopUp<InventoryPopUp>();
}

void GamePlayWindow::OpenStatsWindow() {
    if (UISingleton* ui = UISingleton::Current())
        if (StatsPopUp* stats = ui->ShowPopUp<StatsPopUp>()) stats->SetInGame(InGame);
}

void GamePlayWindow::OpenMMWindow() {
    if (UISingleton* ui = UISingleton::Current()) ui->ShowPopUp<AttuneSpellsWindow>();
}

// Prompts.

void GamePlayWindow::OnPopUsePreview(const engine::Vector3& position, const std::string& id,
                                     const std::string& atlas, const std::string& sprite,
                                     const std::string& text, engine::Action<> callback) {
    // Prompts hang under popPanel when the template has one, otherwise directly under the window.
    engine::Transform* parent = popPanel ? &popPanel->transform() : &transform();
    engine::SceneObject* made =
        gameObject().engine().System<engine::UITemplates>().Build(kPromptTemplate, parent, {});
    PopGamePlayInteractiveLabel* prompt =
        made ? made->GetComponent<PopGamePlayInteractiveLabel>() : nullptr;
    if (!prompt) {
        // An object built without the prompt component is destroyed, as nothing would track it and
        // it would stay on screen.
        if (made) engine::Destroy(made);
        engine::Log::Error(std::string("GamePlayWindow: template '") + kPromptTemplate +
                           "' makes no prompt");
        return;
    }
    // The prompt is filled and placed while inactive, so it does not appear at the template's
    // position. Place is called directly because the physics step would move it only later.
    made->SetActive(false);
    prompt->Set(position, atlas, sprite, text, std::move(callback));
    prompt->Place();
    made->SetActive(true);
    prompt->GUID = id;
    popPreviews_.push_back(prompt);
}

// Removes at most one prompt. Ids are not checked for duplicates when prompts are added, so of two
// with the same id the older goes first and the other needs a second call. An unknown id does
// nothing.
void GamePlayWindow::OnPopHide(const std::string& id) {
    for (auto it = popPreviews_.begin(); it != popPreviews_.end(); ++it) {
        PopGamePlayInteractiveLabel* prompt = it->get();
        if (!prompt || prompt->GUID != id) continue;
        engine::Destroy(&prompt->gameObject());
        // Erasing invalidates the iterator, so the method must return without advancing it.
        popPreviews_.erase(it);
        return;
    }
}

void GamePlayWindow::OnPopHideAll() {
    for (const auto& ref : popPreviews_)
        if (PopGamePlayInteractiveLabel* prompt = ref.get()) engine::Destroy(&prompt->gameObject());
    popPreviews_.clear();
}

void GamePlayWindow::ClearLabels() {
    // Counted even when there are no labels to clear.
    ++labelClears_;
    for (const auto& ref : characterLabels_) {
        if (CharacterGameplayLabel* label = ref.get()) {
            // The flag is set before the destruction, so code still holding the label can tell
            // that it is on its way out.
            label->IGNORED = true;
            engine::Destroy(&label->gameObject());
        }
    }
    characterLabels_.clear();
    // Prompts go with the labels, so a caller need not hide them separately.
    OnPopHideAll();
}

}  // namespace tharnvale
