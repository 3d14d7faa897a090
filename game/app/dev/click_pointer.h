#pragma once
// A touch-to-swap switch: the first frame a finger touches the screen, objects[0] is
// deactivated and objects[1] activated; it swaps once per lifetime (Shoot does the same
// swap from a button).

#include <array>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace tharnvale {

class ClickPointer final : public engine::Component {
public:
    std::array<engine::Ref<engine::SceneObject>, 2> objects;
    bool shooted = false;

    void Shoot();
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

}  // namespace tharnvale
