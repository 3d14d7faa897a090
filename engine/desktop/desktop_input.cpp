/*
 * Translates SDL events into calls on Input and on the selected text field. Handle takes events
 * one at a time and passes keys to Key and gamepad events to Pad; EndOfEvents then closes the
 * batch, publishing the summed mouse motion and bringing SDL's relative mouse mode and text input
 * into line with what the game wants. held_, typing_ and deltaShown_ remember what was last
 * applied, so that SDL and the axes are touched only on a change.
 */
#include "engine/desktop/desktop_input.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/text/utf8.h"
#include "engine/desktop/key_names.h"
#include "engine/input/input.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_input.h"

namespace engine {
namespace {

constexpr float kStickDeadZone = 0.15f;
constexpr float kStickRange = 32767.0f;

// The clamp is for -32768, which divides to slightly below -1. The dead zone cuts without
// rescaling: raw 4915 gives 0, raw 4916 gives about 0.15.
float Stick(Sint16 raw) {
    const float v = std::fmax(-1.0f, std::fmin(1.0f, static_cast<float>(raw) / kStickRange));
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

bool IsMovementKey(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
            return true;
        default:
            return false;
    }
}

// The text without its last code point.
std::string WithoutLast(const std::string& text) {
    // Counted in code points, so a character of several bytes goes whole: "né" is 3 bytes but n =
    // 2, which leaves "n".
    const size_t n = Utf8Length(text);
    return n == 0 ? text : std::string(Utf8Truncate(text, n - 1));
}

}  // namespace

DesktopInput::DesktopInput(Engine& engine) : engine_(engine) {
    engine.System<Input>();
    // SDL starts with text input on; it only belongs to a selected text field.
    SDL_StopTextInput();
}

// Relative mode and text input are SDL's global state and would outlast this object. The pad must
// be closed before the controller subsystem quits, which Desktop's destructor sees to by resetting
// the input first.
DesktopInput::~DesktopInput() {
    if (held_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (pad_) SDL_GameControllerClose(pad_);
    if (typing_) SDL_StopTextInput();
}

// Looked up afresh at each use, so no pointer to a field is kept that could go stale. Null unless
// the selected object has an enabled UIInput that also counts itself selected.
UIInput* DesktopInput::SelectedInput() const {
    const UIEvents* events = engine_.FindSystem<UIEvents>();
    SceneObject* selected = events ? events->selectedObject() : nullptr;
    UIInput* input = selected ? selected->GetComponent<UIInput>() : nullptr;
    return input && input->isActiveAndEnabled() && input->isSelected() ? input : nullptr;
}

void DesktopInput::Handle(const SDL_Event& e, int windowHeight) {
    Input& input = engine_.System<Input>();
    // SDL counts y from the top: in a window 720 high, y = 700 becomes 20.
    const auto flip = [&](int x, int y) {
        return Vector2(static_cast<float>(x), static_cast<float>(windowHeight - y));
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(e.key);
            break;
        case SDL_TEXTINPUT:
            if (UIInput* field = SelectedInput()) field->SetText(field->text() + e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (!held_) input.SetMousePosition(flip(e.motion.x, e.motion.y));
            // Summed, since one batch may hold several motions; EndOfEvents publishes the total.
            // SDL's yrel grows downwards, hence the minus.
            mouseDelta_ = mouseDelta_ + Vector2(static_cast<float>(e.motion.xrel),
                                                static_cast<float>(-e.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!held_) input.SetMousePosition(flip(e.button.x, e.button.y));
            const int number = MouseButtonNumber(e.button.button);
            // A negative number marks a button that Input has no number for.
            if (number >= 0) input.SetMouseButton(number, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // This only withdraws the game's request; FollowCursorHold switches SDL's mode off at
            // the end of the batch.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.SetCursorHeld(false);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            Pad(e);
            break;
        default:
            break;
    }
}

void DesktopInput::Key(const SDL_KeyboardEvent& key) {
    if (key.repeat) {
        // Held keys repeat only for typing.
        if (key.type == SDL_KEYDOWN && key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
            if (UIInput* field = SelectedInput()) field->SetText(WithoutLast(field->text()));
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    const std::string name = KeyName(key.keysym.scancode);
    // Written before MovementAxes, which reads the keys back from Input.
    if (!name.empty()) engine_.System<Input>().SetKey(name, down);
    if (IsMovementKey(key.keysym.scancode)) MovementAxes();
    if (!down) return;
    if (UIInput* field = SelectedInput()) {
        if (key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
            field->SetText(WithoutLast(field->text()));
        if (key.keysym.scancode == SDL_SCANCODE_RETURN ||
            key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
            field->Submit();
    }
}

// Worked out from the whole key state and not from the one event: D with RightArrow still gives 1,
// D with A gives 0, and letting go of A then gives 1.
void DesktopInput::MovementAxes() {
    Input& input = engine_.System<Input>();
    auto held = [&](const char* a, const char* b) { return input.GetKey(a) || input.GetKey(b); };
    const float h =
        (held("D", "RightArrow") ? 1.0f : 0.0f) - (held("A", "LeftArrow") ? 1.0f : 0.0f);
    const float v = (held("W", "UpArrow") ? 1.0f : 0.0f) - (held("S", "DownArrow") ? 1.0f : 0.0f);
    input.SetAxis(InputAxes::Horizontal, h);
    input.SetAxis(InputAxes::Vertical, v);
}

void DesktopInput::Pad(const SDL_Event& e) {
    Input& input = engine_.System<Input>();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad_) {
                // For an added device `which` is a device index, while later events carry the
                // instance id, so that id is fetched and kept for the comparisons below.
                pad_ = SDL_GameControllerOpen(e.cdevice.which);
                if (pad_) padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
            }
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Another controller's removal must not close the one in use.
            if (pad_ && e.cdevice.which == padId_) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                padId_ = -1;
            }
            return;
        default:
            break;
    }
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        if (e.caxis.which != padId_) return;
        const float v = Stick(e.caxis.value);
        switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                input.SetAxis(InputAxes::HorizontalJoyStick, v);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                // SDL's stick y is positive downwards.
                input.SetAxis(InputAxes::VerticalJoyStick, -v);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                input.SetAxis(InputAxes::JoyStickDeltaX, v);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                input.SetAxis(InputAxes::JoyStickDeltaY, -v);
                break;
            default:
                break;
        }
        return;
    }
    // Buttons of controllers other than the opened one are dropped.
    if (e.cbutton.which != padId_) return;
    const PadButtonName b = PadButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
    if (!b.name) return;
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    input.SetGamepadButton(b.name, down);
    // The same press goes in a second time under its number as text, for callers that ask by
    // number.
    if (b.number >= 0) input.SetGamepadButton(std::to_string(b.number), down);
}

void DesktopInput::FollowCursorHold() {
    const bool want = engine_.System<Input>().cursorHeld();
    if (want == held_) return;
    // Relative mode may be refused (some virtual displays): the cursor then stays free.
    if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) == 0 || !want) held_ = want;
}

void DesktopInput::EndOfEvents() {
    Input& input = engine_.System<Input>();
    FollowCursorHold();
    // A motion of (5, 0) is written and sets deltaShown_; the next still batch writes 0 once and
    // clears it. After that the axes are left alone, so a value set by a script is not
    // overwritten.
    if (mouseDelta_ != Vector2::zero() || deltaShown_) {
        input.SetAxis(InputAxes::MouseDeltaX, mouseDelta_.x);
        input.SetAxis(InputAxes::MouseDeltaY, mouseDelta_.y);
        deltaShown_ = mouseDelta_ != Vector2::zero();
        mouseDelta_ = Vector2::zero();
    }
    const bool wantTyping = SelectedInput() != nullptr;
    // Compared with typing_ so that SDL is called only when a field gains or loses the selection,
    // not every frame.
    if (wantTyping && !typing_) SDL_StartTextInput();
    if (!wantTyping && typing_) SDL_StopTextInput();
    typing_ = wantTyping;
}

}  // namespace engine
