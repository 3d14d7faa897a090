/*
 * Builds windows on demand, opens and closes them, and runs the fades and state tasks around them.
 * A show goes through FindOrCreate: GetWindow searches the windows already built, and Create
 * builds from the collector's template and adds the result to windows_. State tasks report that
 * they are done through ReadyAction, except DisconnectState; Dispose defers its report, normally
 * until the screen is black. The first EnterGameState runs InitUIRoot, which creates the sound
 * source, so PlaySound does nothing before it. Fades share animDict_, which holds one tween per
 * key.
 */
#include "game/ui/ui_singleton.h"

#include <algorithm>

#include "engine/core/component_registry.h"

#include "game/base/application.h"

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_root.h"
#include "game/app/sound/audio_manager.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/ui_object_configurator.h"
#include "game/ui/windows/placeholder_windows.h"

namespace tharnvale {

UISingleton* UISingleton::Current() {
    // Searched for on each call and not cached, so callers must be ready for null.
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    return engine ? engine->FindFirst<UISingleton>(true) : nullptr;
}

std::span<const UISingleton::Row> UISingleton::StateOperations() {
    // Static, because the returned span points into this array after the call ends.
    static constexpr Row rows[] = {
        {"EnterGameState", &UISingleton::EnterGameState},
        {"LoginState", &UISingleton::LoginState},
        {"CharacterCreationState", &UISingleton::CharacterCreationState},
        {"LobbyState", &UISingleton::LobbyState},
        {"OpenWorldState", &UISingleton::OpenWorldState},
        {"NexusState", &UISingleton::NexusState},
        {"SingleArenaState", &UISingleton::SingleArenaState},
        {"ArenaOneXOneState", &UISingleton::ArenaOneXOneState},
        {"DisconnectState", &UISingleton::DisconnectState},
        {"Dispose", &UISingleton::Dispose},
    };
    return rows;
}

// Windows.

UIWindow* UISingleton::ShowWindow(UIWindowEnum window) {
    if (!windows_.empty()) previosWindow_ = FindLive(currentWindowEnum_);
    // Found or built before anything is closed, so a missing template leaves the open windows as
    // they are.
    UIWindow* shown = FindOrCreate(window);
    if (!shown) return nullptr;
    // Closes the shown window too if it was open, so the Open below adds its listeners afresh.
    HideAll();
    shown->Open();
    return shown;
}

UIWindow* UISingleton::ShowPopUp(UIWindowEnum window) {
    UIWindow* shown = FindOrCreate(window);
    if (shown) OpenOnTop(*shown);
    return shown;
}

void UISingleton::OpenOnTop(UIWindow& shown) {
    // Starting from the template depth lets a pop-up raised earlier drop back when nothing open
    // requires more. If both templates have depth 10 and the other open window's highest panel is
    // at 12, this one goes to 13; an open window with template depth 20 is passed over.
    int depth = shown.templateDepth();
    for (UIWindow* other : windows())
        if (other != &shown && other->isOpen() && other->templateDepth() <= shown.templateDepth())
            depth = std::max(depth, other->topDepth() + 1);
    shown.RaiseTo(depth);
    shown.Open();
}

UIWindow* UISingleton::GetWindow(UIWindowEnum window) const {
    // References that no longer resolve are skipped, so FindOrCreate builds a window anew once its
    // object is gone.
    for (const engine::Ref<UIWindow>& w : windows_)
        if (UIWindow* live = w.get(); live && live->WindowEnum == window) return live;
    return nullptr;
}

void UISingleton::HideAll() {
    // Close handlers may show or build windows; walk what was there when the call began.
    for (UIWindow* window : windows())
        if (window->isActiveAndEnabled()) window->Close();
}

void UISingleton::ShowPreviosWindow() {
    if (UIWindow* previous = previosWindow_.get()) previous->Open();
}

std::vector<UIWindow*> UISingleton::windows() const {
    std::vector<UIWindow*> out;
    for (const engine::Ref<UIWindow>& w : windows_)
        if (UIWindow* live = w.get()) out.push_back(live);
    return out;
}

UIWindow* UISingleton::FindOrCreate(UIWindowEnum window) {
    if (UIWindow* found = GetWindow(window)) return found;
    return Create(window);
}

UIWindow* UISingleton::Create(UIWindowEnum window) {
    const std::string templateName = collector().TemplateOf(window);
    WindowFactory factory = FactoryOf(window);
    if (templateName.empty() || !factory) {
        engine::Log::Error("UISingleton: no template for window " +
                           std::string(WindowName(window)) + " (" +
                           std::to_string(static_cast<int>(window)) + ")");
        return nullptr;
    }
    UIWindow* made = factory(transform(), templateName);
    if (!made) return nullptr;
    // Numbered and listed before InitWindow runs, so a lookup made from there finds this window
    // instead of building a second one, and a missing part is logged under the right window name.
    made->WindowEnum = window;
    windows_.push_back(made);
    made->InitWindow();
    return made;
}

const UICollector& UISingleton::collector() {
    if (!collectorRead_) {
        // Set before the read, so a failed read is not repeated on each call. The collector then
        // stays empty, and Create logs an error for each window it is asked for.
        collectorRead_ = true;
        if (auto read = gameObject().engine().assets().Get<UICollector>("UICollector")) {
            collector_ = *read;
            for (const std::string& problem : collector_.Problems()) engine::Log::Error(problem);
        }
    }
    return collector_;
}

// Fades.

void UISingleton::AnimateAlfa(Setter setter, int key) {
    // Despite its name, animSpeed is passed as the duration: a larger value makes a slower fade.
    MakeTween(std::move(setter), 0.0f, 1.0f, animSpeed, key);
}

void UISingleton::AnimateAlfa(Setter setter, float duration, int key) {
    MakeTween(std::move(setter), 0.0f, 1.0f, duration, key);
}

void UISingleton::AnimateAlfa(Setter setter, float from, float duration, int key) {
    MakeTween(std::move(setter), from, from < 0.9f ? 1.0f : 0.0f, duration, key);
}

void UISingleton::MakeTween(Setter setter, float from, float to, float duration, int key) {
    if (auto it = animDict_.find(key); it != animDict_.end()) {
        if (it->second.IsActive()) {
            // The setter, range and duration passed in are lost here. To fade differently under
            // the same key, call KillAnimationAlpha first.
            it->second.Restart(true);
            return;
        }
        animDict_.erase(it);
    }
    engine::TweenHandle tween =
        gameObject().engine().System<engine::Tweens>().To(std::move(setter), from, to, duration);
    // Without auto-kill the tween remains after it has finished, so the next call with this key
    // can restart it.
    tween.SetAutoKill(false).SetId(key).SetTarget(gameObject());
    animDict_[key] = tween;
}

void UISingleton::StopAnimationAlpha(int key) {
    // The entry stays in the map, so HasAnimation still answers true for a paused fade.
    if (auto it = animDict_.find(key); it != animDict_.end()) it->second.Pause();
}

void UISingleton::KillAnimationAlpha(int key) {
    auto it = animDict_.find(key);
    if (it == animDict_.end()) return;
    // The handle is copied because erasing the entry destroys the stored one. The key is forgotten
    // before the kill, so the map does not hold the tween while it is being killed.
    engine::TweenHandle tween = it->second;
    animDict_.erase(it);
    tween.Kill(false);
}

int UISingleton::NewAnimationKey() {
    // Gives 4, 8, 12 and so on, so a widget holding 8 can use 9 and 10 before the next widget's
    // 12.
    const int key = nextKey_;
    nextKey_ += 4;
    return key;
}

// Sound.

void UISingleton::PlaySound(std::string_view key) {
    if (key.empty()) return;
    // Through the sound manager, so the interface volume applies.
    if (engine::AudioSource* source = audioSource_.get())
        Singleton<AudioManager>::Current().PlaySound(*source, key);
}

// State tasks.

void UISingleton::InitUIRoot() {
    // Read here so that problems in the template list are logged at start-up rather than when the
    // first window is shown.
    collector();
    engine::Engine& engine = gameObject().engine();
    transform().SetPosition({0.0f, 999.0f, 0.0f});
    // A negative number means there is no such layer, and the object then keeps the one it has.
    if (const int layer = engine.layers().NameToLayer("UI"); layer >= 0)
        gameObject().SetLayer(layer);
    audioSource_ = gameObject().AddComponent<engine::AudioSource>();
    audioSource_->SetPitch(0.9f);
    UIObjectConfigurator::ConfigureUIRoot(*gameObject().GetOrAddComponent<engine::UIRoot>());
    inited_ = true;
}

void UISingleton::EnterGameState() {
    // The guard keeps a later entry into this state from adding a second audio source.
    if (!inited_) InitUIRoot();
    ReadyAction()();
}

void UISingleton::LoginState() {
    ReadyAction()();
}

void UISingleton::CharacterCreationState() {
    // The result is not checked: a window that cannot be built is logged, and the task still
    // reports ready so that the state change goes on.
    ShowWindow(UIWindowEnum::CharacterCreationWindow);
    ReadyAction()();
}

void UISingleton::LobbyState() {
    ShowWindow(UIWindowEnum::LobbyWindow);
    ReadyAction()();
}

void UISingleton::OpenWorldState() {
    // The heads-up display comes up when the player's character rises in the world.
    HideAll();
    ReadyAction()();
}

void UISingleton::SingleArenaState() {
    HideAll();
    ReadyAction()();
}

void UISingleton::NexusState() {
    ShowGamePlay(false);
    ReadyAction()();
}

void UISingleton::ArenaOneXOneState() {
    ShowGamePlay(true);
    ReadyAction()();
}

void UISingleton::ShowGamePlay(bool inGame) {
    GamePlayWindow* hud = ShowWindow<GamePlayWindow>();
    if (!hud) return;
    hud->ClearLabels();
    hud->InGame = inGame;
    // The display is closed and opened again so that its Open runs with the labels cleared and
    // InGame already set. Opening it while still open would not add its listeners again.
    HideAll();
    hud->Open();
}

void UISingleton::DisconnectState() {
    // The disconnect state moves straight on to the login state and waits for no one.
}

void UISingleton::Dispose() {
    // GetWindow builds nothing, so no display is made just to hide its lock.
    if (GamePlayWindow* hud = GetWindow<GamePlayWindow>()) hud->HideLock();
    // Shown as a pop-up, which closes nothing: the windows of the state being left stay up beneath
    // the fade.
    LoadingFade* fade = ShowPopUp<LoadingFade>();
    engine::Action<> ready = ReadyAction();
    if (!fade) {
        // Uncovered, but the state change goes on: a missing template must not stall it.
        engine::Log::Error("UISingleton: no loading fade to cover the state change");
        IApplication::Current().DeferredInvoke(ready);
        return;
    }
    // Reported through the application's queue so that the next executor starts in a later
    // frame, not inside the fade's own setter.
    fade->OnLoad([ready] { IApplication::Current().DeferredInvoke(ready); });
}

// Placed on the start scene's UI root.
ENGINE_COMPONENT(UISingleton);

}  // namespace tharnvale
