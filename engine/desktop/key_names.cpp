/*
 * Translates SDL's codes for keys, mouse buttons and gamepad buttons into the engine's own names
 * and numbers. The three functions keep no state and do not depend on each other. A code without a
 * translation gives an empty name, -1 or a default PadButtonName.
 */
#include "engine/desktop/key_names.h"

namespace engine {

// Scancodes stand for a key's place on a US keyboard, not for what is printed on it: on a French
// layout the key marked A gives "Q". The ranges work because SDL numbers the letters, digits and
// function keys in unbroken runs.
std::string KeyName(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
    // SDL puts 0 after 9, so it cannot join the range and has its own test. SDL_SCANCODE_5 lies 4
    // past SDL_SCANCODE_1 and gives "Alpha5".
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return "Alpha" + std::to_string(1 + (sc - SDL_SCANCODE_1));
    if (sc == SDL_SCANCODE_0) return "Alpha0";
    // F13 and above lie in another run of codes and end up without a name.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return "F" + std::to_string(1 + (sc - SDL_SCANCODE_F1));
    // The keypad has the same order, with its 0 after 9, so that key is handled in the switch.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return "Keypad" + std::to_string(1 + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_KP_0:
            return "Keypad0";
        case SDL_SCANCODE_KP_ENTER:
            return "KeypadEnter";
        case SDL_SCANCODE_SPACE:
            return "Space";
        case SDL_SCANCODE_RETURN:
            return "Return";
        case SDL_SCANCODE_ESCAPE:
            return "Escape";
        case SDL_SCANCODE_TAB:
            return "Tab";
        case SDL_SCANCODE_BACKSPACE:
            return "Backspace";
        case SDL_SCANCODE_CAPSLOCK:
            return "CapsLock";
        case SDL_SCANCODE_LSHIFT:
            return "LeftShift";
        case SDL_SCANCODE_RSHIFT:
            return "RightShift";
        case SDL_SCANCODE_LCTRL:
            return "LeftControl";
        case SDL_SCANCODE_RCTRL:
            return "RightControl";
        case SDL_SCANCODE_LALT:
            return "LeftAlt";
        case SDL_SCANCODE_RALT:
            return "RightAlt";
        case SDL_SCANCODE_UP:
            return "UpArrow";
        case SDL_SCANCODE_DOWN:
            return "DownArrow";
        case SDL_SCANCODE_LEFT:
            return "LeftArrow";
        case SDL_SCANCODE_RIGHT:
            return "RightArrow";
        case SDL_SCANCODE_INSERT:
            return "Insert";
        case SDL_SCANCODE_DELETE:
            return "Delete";
        case SDL_SCANCODE_HOME:
            return "Home";
        case SDL_SCANCODE_END:
            return "End";
        case SDL_SCANCODE_PAGEUP:
            return "PageUp";
        case SDL_SCANCODE_PAGEDOWN:
            return "PageDown";
        case SDL_SCANCODE_MINUS:
            return "Minus";
        case SDL_SCANCODE_EQUALS:
            return "Equals";
        case SDL_SCANCODE_LEFTBRACKET:
            return "LeftBracket";
        case SDL_SCANCODE_RIGHTBRACKET:
            return "RightBracket";
        case SDL_SCANCODE_BACKSLASH:
            return "Backslash";
        case SDL_SCANCODE_SEMICOLON:
            return "Semicolon";
        // The name differs from SDL's here and for the grave key, so a name cannot be derived from
        // the constant.
        case SDL_SCANCODE_APOSTROPHE:
            return "Quote";
        case SDL_SCANCODE_GRAVE:
            return "BackQuote";
        case SDL_SCANCODE_COMMA:
            return "Comma";
        case SDL_SCANCODE_PERIOD:
            return "Period";
        case SDL_SCANCODE_SLASH:
            return "Slash";
        default:
            return {};
    }
}

// SDL counts left, middle, right from 1, while here right is 1 and middle is 2, so subtracting one
// from SDL's number would swap those two.
int MouseButtonNumber(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

// The numbers do not follow SDL's enum, where Back comes right after Y and the left shoulder is 9,
// not 4; a cast would give wrong buttons.
PadButtonName PadButton(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return {"A", 0};
        case SDL_CONTROLLER_BUTTON_B:
            return {"B", 1};
        case SDL_CONTROLLER_BUTTON_X:
            return {"X", 2};
        case SDL_CONTROLLER_BUTTON_Y:
            return {"Y", 3};
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return {"LeftShoulder", 4};
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return {"RightShoulder", 5};
        case SDL_CONTROLLER_BUTTON_BACK:
            return {"Back", 6};
        case SDL_CONTROLLER_BUTTON_START:
            return {"Start", 7};
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return {"LeftStick", 8};
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return {"RightStick", 9};
        // The guide button and the four directions have a name but no number; -1 marks that.
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return {"Guide", -1};
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return {"DPadUp", -1};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return {"DPadDown", -1};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return {"DPadLeft", -1};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return {"DPadRight", -1};
        // Takes in SDL's invalid button and further ones such as paddles and the touchpad.
        default:
            return {};
    }
}

}  // namespace engine
