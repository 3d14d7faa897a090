#pragma once
// Keeps an object by a side or a corner of the screen. The root fits the whole reference
// screen into the window (engine/ui/ui_root.h), so a window of another shape shows more than
// the reference: on a wide one, bands left and right; on a tall one, above and below. An
// anchored object moves out into those bands with its side, by half of what the screen shows
// beyond the reference along it, so a heads-up display sits at the corners of every screen.
//
// `side` is one of "left", "right", "top", "bottom", "topLeft", "topRight", "bottomLeft",
// "bottomRight" or "center" (stays). The object's local position as its template gives it is
// its place on the reference screen; the anchor owns the position from then on (each frame),
// so nothing else should move an anchored object. Its parent is expected to sit unscaled on
// the root's axes, as the objects of a window do.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UIAnchor : public Component {
public:
    // -1, 0 or 1 along x and y: which way the object follows the screen's edge.
    const Vector2& side() const { return side_; }
    // Puts the object where its side of the current screen wants it.
    void Apply();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

private:
    Vector2 side_;
    bool placed_ = false;
    Vector3 reference_;  // the local position on the reference screen
};

}  // namespace engine
