#pragma once
// Base of every window: a component on the root of the object tree built from the window's
// template. The manager builds it once, calls InitWindow once, and from then on only opens
// and closes it; its fields keep their values between showings.
//
// Overrides add their own work and call the base operation; an InitWindow override does
// its wiring first and calls the base last.

#include <any>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_panel.h"
#include "game/ui/ui_window_enum.h"

namespace tharnvale {

class UISingleton;

// A name that the window's template may give a control's callback field, and the window's
// operation it calls.
template <class T>
struct TemplateCallback {
    std::string_view name;
    void (T::*operation)();
};

class UIWindow : public engine::Component {
public:
    UIWindowEnum WindowEnum = UIWindowEnum::AcceptWindow;

    virtual void InitWindow();
    // Takes whatever a caller hands the window; the base ignores it.
    virtual void SetIObject(const std::any& infObject);
    virtual UIWindow* Open();
    virtual UIWindow* Close();

    bool isOpen() const { return gameObject().activeSelf(); }
    engine::UIPanel* panel() const { return _panel.get(); }

    // Depth of the window's own panel as its template gives it, and as it is now. The
    // manager raises a pop-up above the open windows it shares a depth with, so that the
    // one opened last takes the touches; every panel of the window moves by the same step.
    int templateDepth() const { return templateDepth_; }
    int depth() const { return templateDepth_ + raise_; }
    // The highest depth of the window's panels now: its own, or a dialog's it holds above it.
    // A pop-up opened over it goes above this one, or the dialog would keep the touches.
    int topDepth() const;
    void RaiseTo(int depth);

protected:
    // Listeners on the game's events go in here rather than in Open: they are added only
    // when a closed window opens and removed when it closes, so opening a window that is
    // already open never adds them a second time.
    virtual void AddListeners() {}
    virtual void RemoveListeners() {}

    // The component C on the descendant at `path`; a missing one is logged with the
    // window's and the path's names, and the window goes on without it.
    template <class C>
    C* Part(std::string_view path) const {
        engine::Transform* t = path.empty() ? &transform() : transform().Find(path);
        C* c = t ? t->gameObject().GetComponent<C>() : nullptr;
        if (!c)
            engine::Log::Error(std::string(WindowName(WindowEnum)) + ": no such part '" +
                               std::string(path) + "' in its template");
        return c;
    }
    engine::SceneObject* PartObject(std::string_view path) const;

    // Plays an interface sound through the manager, when there is one.
    static void PlaySound(std::string_view key);

private:
    engine::Ref<engine::UIPanel> _panel;
    int templateDepth_ = 0;
    int raise_ = 0;
};

}  // namespace tharnvale
