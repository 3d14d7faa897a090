#pragma once
// The window manager, on the UI root (the object with the toolkit's root, kept across scene
// loads). It builds each window from its template the first time it is asked for and keeps
// it; it shows a window exclusively (every open window is closed first) or as a pop-up on
// top; it runs the keyed alpha fades of the widgets; it owns the interface sound source;
// and it is an executor of the game states' task lists, putting up each state's window.
//
// It is found, never created: a manager made elsewhere would lack the UI root.

#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "game/base/state_task_executor.h"
#include "game/ui/ui_collector.h"
#include "game/ui/ui_window.h"
#include "game/ui/window_factory.h"

namespace tharnvale {

class UISingleton final : public engine::Component, public StateTaskExecutor<UISingleton> {
public:
    // The manager of the running game, or null when no UI root carries one.
    static UISingleton* Current();

    static std::span<const Row> StateOperations();

    // Exclusive shows: every open window is closed (the shown one too), then it opens.
    // Null when its template cannot be built (logged).
    UIWindow* ShowWindow(UIWindowEnum window);
    template <class T>
    T* ShowWindow() {
        previosWindow_ = FindLive(currentWindowEnum_);
        T* window = FindOrCreate<T>();
        if (!window) return nullptr;
        HideAll();
        currentWindowEnum_ = window->WindowEnum;
        window->Open();
        return window;
    }
    // On top of what is open: above every open window whose template depth is not higher
    // (those keep the place their templates give them), so that of two pop-ups at one
    // depth the one shown last takes the touches.
    UIWindow* ShowPopUp(UIWindowEnum window);
    template <class T>
    T* ShowPopUp() {
        T* window = FindOrCreate<T>();
        if (window) OpenOnTop(*window);
        return window;
    }
    // Closes the window of class T; nothing when none has been built.
    template <class T>
    T* HideWindow() {
        T* window = GetWindow<T>();
        if (window) window->Close();
        return window;
    }
    // Built windows only; these never build one.
    UIWindow* GetWindow(UIWindowEnum window) const;
    template <class T>
    T* GetWindow() const {
        for (const engine::Ref<UIWindow>& w : windows_)
            if (UIWindow* live = w.get(); live && typeid(*live) == typeid(T))
                return static_cast<T*>(live);
        return nullptr;
    }
    void HideAll();
    void ShowPreviosWindow();

    UIWindowEnum currentWindowEnum() const { return currentWindowEnum_; }
    UIWindow* previosWindow() const { return previosWindow_.get(); }
    // Every built window, in the order they were built.
    std::vector<UIWindow*> windows() const;

    // Keyed fades. A key already in use restarts its stored tween from the start, with the
    // setter, range and duration it was made with; the ones passed now are dropped.
    using Setter = std::function<void(float)>;
    void AnimateAlfa(Setter setter, int key);
    void AnimateAlfa(Setter setter, float duration, int key);
    // From `from` to 1 when `from` is below 0.9, else to 0.
    void AnimateAlfa(Setter setter, float from, float duration, int key);
    // Keeps the tween stored; the next AnimateAlfa with the key restarts it.
    void StopAnimationAlpha(int key);
    // Kills the tween without completing it and forgets the key.
    void KillAnimationAlpha(int key);
    bool HasAnimation(int key) const { return animDict_.contains(key); }
    // A fresh key for one widget's fades. Keys are handed out four apart so that a widget
    // may use key + 1 and key + 2 for fades of its parts without touching another's.
    int NewAnimationKey();

    static constexpr float animSpeed = 0.7f;

    engine::AudioSource* AudioSource() const { return audioSource_.get(); }
    // The clip of that key, once, on the interface source; an empty key plays nothing.
    void PlaySound(std::string_view key);

    const UICollector& collector();
    bool inited() const { return inited_; }

    // State tasks.
    void EnterGameState();
    void LoginState();
    void CharacterCreationState();
    void LobbyState();
    void OpenWorldState();
    void SingleArenaState();
    void NexusState();
    void ArenaOneXOneState();
    void DisconnectState();
    void Dispose();

private:
    void OpenOnTop(UIWindow& window);
    void InitUIRoot();
    void ShowGamePlay(bool inGame);
    UIWindow* FindLive(UIWindowEnum window) const { return GetWindow(window); }
    UIWindow* FindOrCreate(UIWindowEnum window);
    template <class T>
    T* FindOrCreate() {
        if (T* found = GetWindow<T>()) return found;
        return static_cast<T*>(Create(T::kWindowEnum));
    }
    UIWindow* Create(UIWindowEnum window);
    void MakeTween(Setter setter, float from, float to, float duration, int key);

    bool inited_ = false;
    bool collectorRead_ = false;
    UICollector collector_;
    std::map<int, engine::TweenHandle> animDict_;
    int nextKey_ = 4;
    UIWindowEnum currentWindowEnum_ = UIWindowEnum::AcceptWindow;
    engine::Ref<UIWindow> previosWindow_;
    std::vector<engine::Ref<UIWindow>> windows_;
    engine::Ref<engine::AudioSource> audioSource_;
};

}  // namespace tharnvale
