#pragma once
// What a widget inherits from the objects above it: alpha, panel state and clipping.

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class UIPanel;

// Below this final alpha a widget counts as invisible: it neither shows nor takes hits.
inline constexpr float kVisibleAlpha = 0.001f;

// Product of the alphas of every widget and panel from `object` up to the top.
float CascadedAlpha(const SceneObject& object);
// The nearest panel at or above `object`, or null.
UIPanel* NearestPanel(const SceneObject& object);
// Every panel at or above `object` is enabled (a disabled panel hides what it holds).
bool PanelsEnabled(const SceneObject& object);
// Every clipping panel at or above `object` lets the world point through.
bool InsidePanelClips(const SceneObject& object, const Vector3& world);

}  // namespace engine
