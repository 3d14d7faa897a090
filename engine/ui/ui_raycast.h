#pragma once
// Which widget a screen point lands on. Among the colliders that take hits and contain the
// point (inside every clipping panel above them), the top one wins: the highest panel
// depth, then the highest widget depth, then the one drawn last (later in tree order).
// Roots are searched in creation order; a root with a UI camera that is disabled takes
// no hits.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Engine;
class SceneObject;
class UICollider;

struct UIHit {
    UICollider* collider = nullptr;
    int panelDepth = 0;
    int depth = 0;
    int drawOrder = 0;
};

// Every hit at the point, top first.
std::vector<UIHit> UIRaycastAll(const Engine& engine, const Vector2& screen);
// The object of the top hit, or null.
SceneObject* UIRaycast(const Engine& engine, const Vector2& screen);

}  // namespace engine
