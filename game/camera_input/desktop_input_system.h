#pragma once
// The desktop's source for the input hub: the keyboard and mouse (KeyboardInputSystem), a
// gamepad (JoystickInputSystem) while one is in use, the mouse turning the camera while the
// cursor is held, and keys and gamepad buttons for what the heads-up display's buttons do.
//
// Each frame, in this order:
//  1. the keyboard source;
//  2. the gamepad source, only while a stick is off centre (and the frame after, which
//     stops the movement) or one of its buttons is held or let go: an idle pad must not
//     keep sending "stand still" over the touch stick and the keys; then the pad's Y swaps
//     the weapon and its left shoulder raises or lowers the shield, as Tab and the right
//     button do;
//  3. the cursor: a left click that is not on a widget (the camera-drag zone counts as the
//     world) holds it while the display is open and no other window is (a window: a panel
//     beside the display under the UI root with a widget that takes the pointer; a banner
//     is none); Esc, another window opening or the display closing let it go; while it is
//     held the mouse's motion turns the camera as a drag over the camera zone would (the
//     same speeds);
//  4. the display's buttons, while it is open and no other window is (kHudKeys): the
//     button is pressed, released and clicked as a tap on it would; E and the pad's A take
//     the first prompt shown.
//
// The display is found by its window's object name, kHudName, and its buttons by their paths
// in its template.

#include <span>
#include <string_view>

#include "game/camera_input/input_sources.h"

namespace engine {
class SceneObject;
}

namespace tharnvale {

struct HudKey {
    std::string_view key;         // an Input key name, or empty
    std::string_view padButton;   // a gamepad button name, or empty
    std::string_view widgetPath;  // under the display; kPromptPath for the first prompt
};

class DesktopInputSystem final : public InputSys {
public:
    static constexpr std::string_view kHudName = "GamePlayWindow";
    static constexpr std::string_view kPromptPath = "popPanel/*";
    static constexpr int kLockPadButton = 9, kDodgePadButton = 1, kAttackPadButton = 5;
    static constexpr std::string_view kSwapPadButton = "Y";
    static constexpr std::string_view kBlockPadButton = "LeftShoulder";
    static std::span<const HudKey> HudKeys();

    DesktopInputSystem();
    void Execute() override;

    const KeyboardInputSystem& keyboard() const { return keyboard_; }

private:
    bool PadInUse() const;
    void FollowCursor(engine::SceneObject* hud, bool otherWindow);
    void PressHudButtons(engine::SceneObject& hud);

    KeyboardInputSystem keyboard_;
    JoystickInputSystem pad_;
    bool padMoved_ = false;   // a stick was off centre last frame
    bool padMoving_ = false;  // the pad's last movement sent was not (0, 0)
};

}  // namespace tharnvale
