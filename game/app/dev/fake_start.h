#pragma once
// A developer start placed in a scene by hand: when its object starts, the developer loading
// scene "LoadingStart" (the test field) is loaded.

#include "engine/core/component.h"

namespace tharnvale {

class FakeStart final : public engine::Component {
public:
    static constexpr const char* kScene = "LoadingStart";

protected:
    void Start() override;
};

}  // namespace tharnvale
