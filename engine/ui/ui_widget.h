#pragma once
// Base of everything drawn in a widget tree. The widget's rectangle lies in its object's
// local plane: `size` wide and high, placed so that the `pivot` point (0..1 on each side,
// 0.5 is the centre) sits at the object's position. Position, rotation and scale come from
// the object's transform, so moving a widget is moving its object.
//
// `alpha` is the colour's alpha; what shows is finalAlpha(), the product of the alphas of
// this widget and of every widget and panel above it.

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class UIPanel;
class UIRoot;

class UIWidget : public Component {
public:
    // Local units; a full-screen widget always covers its root's active size.
    Vector2 size() const;
    void SetSize(const Vector2& size) { size_ = Vector2::Max(size, Vector2::zero()); }
    float width() const { return size().x; }
    float height() const { return size().y; }
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& pivot) { pivot_ = pivot; }
    bool fullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) { fullScreen_ = on; }

    // Higher depths draw over lower ones within the same panel.
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    float alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = Mathf::Clamp01(alpha); }
    float finalAlpha() const;

    // Shown on screen: active, enabled, every panel above it enabled, and not transparent.
    bool isVisible() const;

    UIRect localRect() const { return UIRect::FromPivot(size(), pivot_); }
    std::array<Vector3, 4> worldCorners() const;  // bottom-left, top-left, top-right, bottom-right
    Vector3 worldCenter() const;
    // The point, seen along the widget's own z axis, falls inside its rectangle.
    bool ContainsWorldPoint(const Vector3& world) const;

    UIRoot* root() const;
    UIPanel* panel() const;

    void VisitFields(FieldVisitor& v) override;

private:
    Vector2 size_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};
    int depth_ = 0;
    Color color_ = Color::white();
    bool fullScreen_ = false;
};

}  // namespace engine
