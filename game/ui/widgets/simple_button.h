#pragma once
// The game's click buttons: each carries a value and hands it to its Pressed listeners
// when the pointer is released on it (a press alone does nothing).

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_event_receiver.h"

namespace tharnvale {

// Plays an interface sound on the window manager's source, when there is a manager.
void PlayInterfaceSound(std::string_view key);

template <class T>
class SimpleButton : public engine::Component, public engine::UIEventReceiver {
public:
    engine::Event<T> Pressed;
    bool Sfx = true;
    std::string SFXKEY;

    void SetCallbackValue(T value) { callBackObject = std::move(value); }
    const T& callbackValue() const { return callBackObject; }
    // Pooled buttons of list windows are shown and hidden this way.
    void SetEnable(bool on) { gameObject().SetActive(on); }
    // True: not pressable; false: pressable.
    virtual void CantPress(bool cant) {
        if (engine::UICollider* collider = buttonCollider()) collider->SetEnabled(!cant);
    }
    bool pressable() const {
        const engine::UICollider* collider = buttonCollider();
        return collider && collider->enabled();
    }
    engine::UICollider* buttonCollider() const { return GetComponent<engine::UICollider>(); }

    void OnPress(bool pressed) override {
        if (!pressed) Release();
    }

    void VisitFields(engine::FieldVisitor& v) override {
        v("Sfx", Sfx);
        v("SFXKEY", SFXKEY);
        v("callBackObject", callBackObject);
    }

protected:
    void Release() {
        if (Sfx) PlayInterfaceSound(SFXKEY);
        Pressed.Raise(callBackObject);
    }

    T callBackObject{};
};

}  // namespace tharnvale
