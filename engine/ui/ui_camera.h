#pragma once
// The UI's view of the screen, on the root or below it: maps between screen pixels and
// world points of its root's plane. Disabling it stops its root from taking any pointer
// events (the widgets stay as they are).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UIRoot;

class UICamera : public Component {
public:
    UIRoot* root() const;
    // Screen pixels (origin bottom-left) of a world point, and z 0.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point of the root's plane under a screen point (its z is ignored).
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
};

}  // namespace engine
