#pragma once
// The component of the body demonstration scene: it makes the character content ready when
// the scene starts, so the scripted commands can build bodies at once.

#include "engine/core/component.h"

namespace tharnvale {

class BodyDemoStage : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace tharnvale
