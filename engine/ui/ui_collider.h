#pragma once
// The hit area of an object: what makes a widget pressable. Its rectangle is that of the
// widget on the same object, or its own `size` around `center` when the object has no
// widget. Disabling it (or its object) makes the widget ignore the pointer; the pointer
// then reaches whatever lies below.
//
// A widget with a collider and nothing else is a blocker: it shows nothing and swallows
// every touch that lands on it.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class UICollider : public Component {
public:
    UIRect localRect() const;
    bool ContainsWorldPoint(const Vector3& world) const;
    // The widget's depth, or for a collider without one the highest depth below it.
    int depth() const;
    // Enabled, active, every panel above it enabled, and its widget (if any) not transparent.
    bool takesHits() const;

    void SetSize(const Vector2& size) { size_ = size; }
    void SetCenter(const Vector2& center) { center_ = center; }

    void VisitFields(FieldVisitor& v) override;

private:
    Vector2 size_{100.0f, 100.0f};
    Vector2 center_;
};

}  // namespace engine
