#pragma once
// The input hub, reduced to what the settings routine calls; reloading its configuration
// has nothing to reload.

#include "game/base/singleton.h"

namespace tharnvale {

class InputWrapper final : public Singleton<InputWrapper> {
public:
    void LoadConfig() {}
};

}  // namespace tharnvale
