/*
 * Drives a black sprite through three fades that share one animation key, so starting one stops
 * the one before. OnLoad darkens the screen for a state change and has priority: while
 * loadRunning_ is set, OnLoadIn only leaves its callback and OnLoadOut is refused. Otherwise those
 * two fade to black and back for cut-scenes. Each fade ends its own animation before it runs its
 * callback, and Skip cuts a fade short and runs the subscribed handlers instead.
 */
#include "game/ui/popups/loading_fade.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/characters/entity/character_entity.h"
#include "game/characters/entity/entity_manager.h"
#include "game/progression/player_entity.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

namespace {

// While the screen goes black for a state change no hit lands on the player's character.
// Nothing lowers the flag again: the character leaves with the state it belongs to.
void ShieldPlayersCharacter() {
    const auto* manager = engine::Engine::Current().FindFirst<EntityManager>();
    if (!manager) return;
    if (CharacterEntity* character = manager->GetCharacterEntity(PlayerEntity::MainCharacterGUID()))
        character->InfoComponent.Dodge = true;
}

}  // namespace

std::span<const TemplateCallback<LoadingFade>> LoadingFade::TemplateCallbacks() {
    static constexpr TemplateCallback<LoadingFade> rows[] = {{"Skip", &LoadingFade::Skip}};
    return rows;
}

void LoadingFade::InitWindow() {
    blackBg = Part<engine::UISprite>("Black");
    if (engine::Transform* skip = transform().Find("Skip"))
        SkipButton = skip->gameObject().GetComponent<engine::UIButton>();
    // The fades all run under this key, so InitWindow has to come before them.
    if (UISingleton* ui = UISingleton::Current()) hashCode_ = ui->NewAnimationKey();
    UIWindow::InitWindow();
}

void LoadingFade::ShowSkip(bool on) {
    if (SkipButton) SkipButton->gameObject().SetActive(on);
}

void LoadingFade::SetBlack(float alpha) {
    if (blackBg) blackBg->SetAlpha(alpha);
}

void LoadingFade::RunOnce(engine::Action<>& callback) {
    // The slot is emptied before the call, so the callback can start another fade that stores a
    // new callback there without losing it.
    engine::Action<> taken = std::move(callback);
    callback = nullptr;
    taken();
}

void LoadingFade::StartFade(float from, float duration, std::function<void(float)> setter) {
    UISingleton* ui = UISingleton::Current();
    if (!ui) return;
    // Two live fades would write different alphas to the same sprite.
    ui->KillAnimationAlpha(hashCode_);
    ui->AnimateAlfa(std::move(setter), from, duration, hashCode_);
}

void LoadingFade::OnLoad(engine::Action<> loaded) {
    ShowSkip(false);
    // Callbacks of a cut-scene fade are dropped without running, because this fade replaces
    // theirs.
    hided_ = nullptr;
    opened_ = nullptr;
    loaded_ = std::move(loaded);
    loadRunning_ = true;
    SetBlack(0.0f);
    ShieldPlayersCharacter();
    engine::Ref<LoadingFade> self(this);
    StartFade(0.0f, kLoadSeconds, [self](float v) {
        if (!self) return;
        self->SetBlack(v);
        if (v < 0.99f) return;
        if (UISingleton* ui = UISingleton::Current()) ui->KillAnimationAlpha(self->hashCode_);
        // Lowered before the callback runs; otherwise an OnLoadOut called from it would be
        // refused.
        self->loadRunning_ = false;
        // Kept: killing the fade is what stops it from running twice.
        engine::Action<> loaded = self->loaded_;
        // Called through a copy, so a new OnLoad made inside it can replace loaded_ while it runs.
        // The callback may also remove this window, hence the second test of self.
        loaded();
        if (self) RunOnce(self->hided_);  // a cut-scene that asked for black meanwhile
    });
}

void LoadingFade::OnLoadIn(engine::Action<> hided) {
    // The screen is already going black, so only the callback is stored; it runs after the load
    // callback. A later request replaces an earlier one.
    if (loadRunning_) {
        hided_ = std::move(hided);
        return;
    }
    ShowSkip(false);
    opened_ = nullptr;
    hided_ = std::move(hided);
    SetBlack(0.0f);
    engine::Ref<LoadingFade> self(this);
    StartFade(0.0f, kCutSceneSeconds, [self](float v) {
        if (!self) return;
        self->SetBlack(v);
        if (v != 1.0f) return;
        if (UISingleton* ui = UISingleton::Current()) ui->KillAnimationAlpha(self->hashCode_);
        RunOnce(self->hided_);
    });
}

void LoadingFade::OnLoadOut(engine::Action<> opened, bool canSkip) {
    // The refused callback is discarded, not postponed.
    if (loadRunning_) {
        engine::Log::Warning("LoadingFade: fade from black refused while the state changes");
        return;
    }
    ShowSkip(canSkip);
    hided_ = nullptr;
    opened_ = std::move(opened);
    // Black at once, so the scene does not show before the first step of the fade.
    SetBlack(1.0f);
    engine::Ref<LoadingFade> self(this);
    StartFade(1.0f, kCutSceneSeconds, [self](float v) {
        if (!self) return;
        self->SetBlack(v);
        if (v != 0.0f) return;
        if (UISingleton* ui = UISingleton::Current()) ui->KillAnimationAlpha(self->hashCode_);
        RunOnce(self->opened_);
    });
}

void LoadingFade::SubscribeSkip(engine::Action<> skip) {
    if (skip) skip_.push_back(std::move(skip));
}

void LoadingFade::Skip() {
    SetBlack(0.0f);
    if (UISingleton* ui = UISingleton::Current()) ui->KillAnimationAlpha(hashCode_);
    // A skipped fade does not report that it opened; the skip handlers run in its place.
    opened_ = nullptr;
    // Taken out first, so a handler that subscribes again is kept for the next Skip and does not
    // change the list being walked.
    std::vector<engine::Action<>> handlers = std::move(skip_);
    skip_.clear();
    for (const engine::Action<>& handler : handlers) handler();
}

UIWindow* LoadingFade::Close() {
    // Waiting cut-scene callbacks and skip handlers are dropped without running. loaded_ and
    // loadRunning_ are left as they are.
    ShowSkip(false);
    hided_ = nullptr;
    opened_ = nullptr;
    skip_.clear();
    return UIWindow::Close();
}

}  // namespace tharnvale
