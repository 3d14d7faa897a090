#pragma once
// The top of a widget tree. Widgets are laid out in UI units of a reference screen
// (1920 x 1080 unless the root says otherwise) and the root fits that reference to the
// real screen: with both fits on, the whole reference stays visible (the smaller of the
// two ratios wins).
//
// UI points are in the root's own plane: origin at the screen's centre, x right, y up.
// Screen points are in pixels: origin at the bottom-left corner, x right, y up.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UIRoot : public Component {
public:
    Vector2 referenceSize{1920.0f, 1080.0f};
    bool fitWidth = true;
    bool fitHeight = true;

    // Screen pixels per UI unit.
    float pixelScale() const;
    // The screen's extent in UI units (at least the reference along the fitted sides).
    Vector2 activeSize() const;

    Vector2 ScreenToUI(const Vector2& screen) const;
    Vector2 UIToScreen(const Vector2& ui) const;
    Vector3 UIToWorld(const Vector2& ui) const;
    Vector2 WorldToUI(const Vector3& world) const;
    Vector2 WorldToScreen(const Vector3& world) const { return UIToScreen(WorldToUI(world)); }
    Vector3 ScreenToWorld(const Vector2& screen) const { return UIToWorld(ScreenToUI(screen)); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    Vector2 screenSize() const;
};

}  // namespace engine
