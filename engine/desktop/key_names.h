#pragma once
// The names engine/input knows keys, mouse buttons and gamepad buttons by, for what SDL
// reports. Keys are named by where they sit (scancodes), so W-A-S-D stay put on any layout:
// letters "A".."Z", digits "Alpha0".."Alpha9", "Space", "Return", "Escape", "Tab",
// "Backspace", "CapsLock", "LeftShift", "RightShift", "LeftControl", "RightControl",
// "LeftAlt", "RightAlt", arrows "UpArrow" "DownArrow" "LeftArrow" "RightArrow",
// "F1".."F12", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", the keypad
// "Keypad0".."Keypad9" and "KeypadEnter", and the punctuation keys by their names
// ("Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote",
// "BackQuote", "Comma", "Period", "Slash").
// Mouse buttons: left 0, right 1, middle 2, then the side buttons 3 and 4.
// Gamepad buttons have a name and a number: A 0, B 1, X 2, Y 3, LeftShoulder 4,
// RightShoulder 5, Back 6, Start 7, LeftStick 8, RightStick 9, and unnumbered Guide,
// DPadUp, DPadDown, DPadLeft, DPadRight.

#include <string>

#include <SDL.h>

namespace engine {

// Empty for keys the game has no name for.
std::string KeyName(SDL_Scancode scancode);
// -1 for buttons the game does not number.
int MouseButtonNumber(Uint8 sdlButton);
struct PadButtonName {
    const char* name = nullptr;  // null: not a button the game knows
    int number = -1;             // -1: named only
};
PadButtonName PadButton(SDL_GameControllerButton button);

}  // namespace engine
