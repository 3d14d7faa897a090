#pragma once
// The heads-up display, reduced to what the window manager's state tasks call; its
// controls, labels and prompts come with the display itself.

#include "game/ui/ui_window.h"

namespace tharnvale {

class GamePlayWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::GamePlayWindow;
    GamePlayWindow() { WindowEnum = kWindowEnum; }

    // Set by the hub (false) and the one-against-one arena (true).
    bool InGame = false;

    // Floating character labels and interaction prompts; none exist yet.
    void ClearLabels() { ++labelClears_; }
    // The lock-on mark over a target.
    void HideLock() { lockShown_ = false; }

    int labelClears() const { return labelClears_; }
    bool lockShown() const { return lockShown_; }

private:
    int labelClears_ = 0;
    bool lockShown_ = false;
};

}  // namespace tharnvale
