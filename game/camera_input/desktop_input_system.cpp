/*
 * Merges keyboard, mouse and gamepad into one source for the input hub. The two inner sources run
 * first and their callbacks are relayed through this object's own; then the display is looked up
 * once and that result decides both whether the mouse may turn the camera and whether keys may
 * press its buttons. State kept between frames is small: two flags about the pad's stick, and the
 * cursor's hold, which lives in the engine's input.
 */
#include "game/camera_input/desktop_input_system.h"

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_path.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/controls/touch_zone_rotation.h"

namespace tharnvale {

namespace {

constexpr float kDefaultMouseSpeed = 0.5f;  // the settings' default camera speeds

// Each row is tested on its own, so several can fire in one frame. A path is matched by object
// names, so renaming an object in the display's template silently disconnects its key.
constexpr HudKey kHudKeys[] = {
    {"Alpha1", "DPadLeft", "Spells/Spell0"},
    {"Alpha2", "DPadUp", "Spells/Spell1"},
    {"Alpha3", "DPadRight", "Spells/Spell2"},
    {"Alpha4", "DPadDown", "Spells/changeRow"},
    {"R", "X", "Herb"},
    {"E", "A", DesktopInputSystem::kPromptPath},
    {"I", "Back", "Menu/Inventory"},
    {"C", "LeftStick", "Menu/Stats"},
    {"K", "", "Menu/Spells"},
    {"Escape", "Start", "Menu/Settings"},
};

// As a tap on it: pressed, released, clicked; receivers gathered first, as a handler may
// hide the widget.
void Tap(engine::SceneObject& widget) {
    // References rather than plain pointers, so that a receiver destroyed by an earlier handler
    // reads as null in the loop below.
    std::vector<engine::Ref<engine::Component>> receivers;
    for (const auto& c : widget.components())
        if (c->isActiveAndEnabled() && dynamic_cast<engine::UIEventReceiver*>(c.get()))
            receivers.emplace_back(c.get());
    // Checks every receiver again before each call: one that was switched off by the press gets
    // neither the release nor the click. The cast cannot fail here, as the list holds only
    // components that passed it.
    auto each = [&](auto call) {
        for (const auto& ref : receivers)
            if (engine::Component* c = ref.get(); c && c->isActiveAndEnabled())
                call(*dynamic_cast<engine::UIEventReceiver*>(c));
    };
    // Three full passes, so all receivers have heard the press before the first hears the release.
    each([](engine::UIEventReceiver& r) { r.OnPress(true); });
    each([](engine::UIEventReceiver& r) { r.OnPress(false); });
    each([](engine::UIEventReceiver& r) { r.OnClick(); });
}

// The same test by which Tap gathers its receivers, so a child chosen for "*" has something to
// tap.
bool TakesPointer(const engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<engine::UIEventReceiver*>(c.get())) return true;
    return false;
}

// Walks the path one name at a time: "Menu/Stats" first looks for "Menu", leaves "Stats", finds
// that under it and stops with an empty path. The first match in child order wins, and a name
// without a match ends the walk with null. A plain name also matches a hidden object, so the
// caller has to check that; "*" takes only active ones.
engine::SceneObject* Child(engine::SceneObject& parent, std::string_view path) {
    engine::SceneObject* at = &parent;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        engine::SceneObject* next = nullptr;
        for (engine::Transform* t : at->transform().children()) {
            if (name == "*" ? t->gameObject().activeInHierarchy() && TakesPointer(t->gameObject())
                            : t->gameObject().name() == name) {
                next = &t->gameObject();
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

// A window other than the display shows beside it under the UI root and takes the pointer
// (a banner, such as the place's name, does not).
bool OtherWindowOpen(const engine::SceneObject& hud) {
    // A display without a parent has no siblings, so no other window can be beside it.
    const engine::Transform* root = hud.transform().parent();
    if (!root) return false;
    for (const engine::Transform* t : root->children()) {
        const engine::SceneObject& o = t->gameObject();
        if (&o == &hud || !o.activeInHierarchy() || !o.GetComponent<engine::UIPanel>()) continue;
        for (const engine::UICollider* c : o.GetComponentsInChildren<engine::UICollider>())
            if (c->isActiveAndEnabled()) return true;
    }
    return false;
}

}  // namespace

std::span<const HudKey> DesktopInputSystem::HudKeys() {
    return kHudKeys;
}

// The relays look up this object's callbacks when they are called, not now, so the callbacks can
// be bound after construction. They capture this object's address, so it must stay where it was
// built.
DesktopInputSystem::DesktopInputSystem() {
    for (InputSys* source : {static_cast<InputSys*>(&keyboard_), static_cast<InputSys*>(&pad_)}) {
        source->DeltaPosition = [this](float f, float s) { DeltaPosition(f, s); };
        source->LockTarget = [this] { LockTarget(); };
        source->SendDodgeEvent = [this] { SendDodgeEvent(); };
        source->SendAttackEvent = [this] { SendAttackEvent(); };
        source->BlockShield = [this] { BlockShield(); };
        source->WantSwapWeapon = [this] { WantSwapWeapon(); };
        source->Sprint = [this](bool on) { Sprint(on); };
    }
    // The pad says where its stick is on every frame it runs; the hub hears changes.
    pad_.DeltaPosition = [this](float f, float s) {
        // Passes on each movement and the first zero after it: (0, 0.4), (0, 0), (0, 0) sends two
        // calls and drops the third. The zeros that a mere button press brings along are dropped
        // too, so they cannot stop a movement from the keys.
        const bool moving = f != 0.0f || s != 0.0f;
        if (!moving && !padMoving_) return;
        padMoving_ = moving;
        DeltaPosition(f, s);
    };
}

bool DesktopInputSystem::PadInUse() const {
    const engine::Input& input = engine::Input::Current();
    for (std::string_view axis :
         {engine::InputAxes::VerticalJoyStick, engine::InputAxes::HorizontalJoyStick,
          engine::InputAxes::JoyStickDeltaX, engine::InputAxes::JoyStickDeltaY})
        if (input.GetAxis(axis) != 0.0f) return true;
    // The dodge button's release counts as use, because that is when the pad source ends a sprint
    // or sends the dodge. The swap and shield buttons are not listed, as Execute reads them
    // itself.
    return padMoved_ || input.GetGamepadButton(kDodgePadButton) ||
           input.GetGamepadButtonUp(kDodgePadButton) ||
           input.GetGamepadButtonDown(kAttackPadButton) ||
           input.GetGamepadButtonDown(kLockPadButton);
}

void DesktopInputSystem::Execute() {
    engine::Input& input = engine::Input::Current();
    keyboard_.Execute();
    if (PadInUse()) pad_.Execute();
    // Updated only after PadInUse has read last frame's value; set any earlier, the frame that
    // sends the stop would be lost.
    padMoved_ = input.GetAxis(engine::InputAxes::VerticalJoyStick) != 0.0f ||
                input.GetAxis(engine::InputAxes::HorizontalJoyStick) != 0.0f;
    // As Tab and the right button's release on the keyboard.
    if (input.GetGamepadButtonDown(kSwapPadButton)) WantSwapWeapon();
    if (input.GetGamepadButtonDown(kBlockPadButton)) BlockShield();

    engine::SceneObject* hud = engine::FindUIObject(engine::Engine::Current(), kHudName);
    if (hud && !hud->activeInHierarchy()) hud = nullptr;
    const bool otherWindow = hud && OtherWindowOpen(*hud);
    // Called even without a display, since that is one of the cases in which the cursor must be
    // let go.
    FollowCursor(hud, otherWindow);
    if (!hud || otherWindow) return;
    PressHudButtons(*hud);
}

void DesktopInputSystem::FollowCursor(engine::SceneObject* hud, bool otherWindow) {
    engine::Input& input = engine::Input::Current();
    // Letting go comes before the click test, so a click in the same frame as Escape does not take
    // hold.
    if (!hud || otherWindow || input.GetKeyDown("Escape")) {
        input.SetCursorHeld(false);
        return;
    }
    // The same click has already sent an attack through the keyboard source, which tests the same
    // condition.
    if (input.GetMouseButtonDown(0) && !KeyboardInputSystem::PointerOnWidget())
        input.SetCursorHeld(true);
    if (!input.cursorHeld()) return;
    const engine::PlatformState& screen = engine::Engine::Current().platform();
    if (screen.width <= 0 || screen.height <= 0) return;
    const TouchZoneRotation* zone = TouchZoneRotation::CurrentTouchZone();
    // Read from the zone each time, so a change through SetCameraSpeed applies to the mouse at
    // once.
    const float sx = zone ? zone->XCameraRotationSpeed : kDefaultMouseSpeed;
    const float sy = zone ? zone->YCameraRotationSpeed : kDefaultMouseSpeed;
    const float dx = input.GetAxis(engine::InputAxes::MouseDeltaX);
    const float dy = input.GetAxis(engine::InputAxes::MouseDeltaY);
    // A still mouse sends nothing, so no zero is sent after a rotation the pad gave this frame.
    if (dx == 0.0f && dy == 0.0f) return;
    // With speed 0.5 and a width of 1280, a mouse motion of 64 sends 1320 * 0.5 * 64 / 1280 = 33.
    Singleton<CameraProccesor>::Current().SetDeltaForRotation(
        TouchZoneRotation::dpiFactorX * sx * dx / static_cast<float>(screen.width),
        TouchZoneRotation::dpiFactorY * sy * dy / static_cast<float>(screen.height));
}

void DesktopInputSystem::PressHudButtons(engine::SceneObject& hud) {
    const engine::Input& input = engine::Input::Current();
    for (const HudKey& k : kHudKeys) {
        // An empty name means no binding and is never looked up. A key and its pad button going
        // down together still make one tap.
        const bool pressed = (!k.key.empty() && input.GetKeyDown(k.key)) ||
                             (!k.padButton.empty() && input.GetGamepadButtonDown(k.padButton));
        if (!pressed) continue;
        engine::SceneObject* widget = Child(hud, k.widgetPath);
        // Keys for a hidden or absent button do nothing, just as it could not be touched.
        if (widget && widget->activeInHierarchy()) Tap(*widget);
    }
}

}  // namespace tharnvale
