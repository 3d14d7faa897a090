#pragma once
// The input hub, reduced to what the settings routine and the game states call: reloading
// its configuration has nothing to reload; the states switch its mouse-touch source and its
// per-frame input system (the on-screen controls' polling) on and off.

#include "game/base/singleton.h"

namespace tharnvale {

class InputWrapper final : public Singleton<InputWrapper> {
public:
    void LoadConfig() {}

    bool mouseTouch = false;
    void SetInputSystemEnabled(bool enabled) { inputSystemEnabled_ = enabled; }
    bool inputSystemEnabled() const { return inputSystemEnabled_; }

private:
    bool inputSystemEnabled_ = false;
};

}  // namespace tharnvale
