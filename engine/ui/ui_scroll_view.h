#pragma once
// A clipped window onto content larger than itself. The view's region is the clip
// rectangle of the panel on its object (or its widget's rectangle); the content (its
// `content` object, or its first child) moves inside it. Dragging the view, or any widget
// with a UIDragScrollView bound to it, moves the content along the allowed axes; letting go
// springs the content back so that it does not leave empty space inside the region.
//
// ResetPosition puts the content's top-left corner at the region's top-left corner;
// SpringTo eases the content towards a local position, a little each frame.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_rect.h"

namespace engine {

enum class UIScrollMovement { Horizontal, Vertical, Unrestricted };

class UIScrollView : public Component, public UIEventReceiver {
public:
    Event<> onDragFinished;

    UIScrollMovement movement() const { return movement_; }
    void SetMovement(UIScrollMovement movement) { movement_ = movement; }
    bool dragEnabled() const { return dragEnabled_; }
    void SetDragEnabled(bool on) { dragEnabled_ = on; }
    bool restrictWithinPanel = true;

    SceneObject* content() const;
    void ResetPosition();
    // The content's local position to ease towards; `strength` is how fast (per second).
    void SpringTo(const Vector3& contentLocalPosition, float strength = 30.0f);
    bool isSpringing() const { return springing_; }
    void StopSpring() { springing_ = false; }

    // Drag input, from the view itself or from UIDragScrollView.
    void Press(bool pressed);
    void Drag(const Vector2& screenDelta);

    // In the view's local plane; nullopt when there is nothing to measure.
    std::optional<UIRect> region() const;
    std::optional<UIRect> contentBounds() const;

    void OnPress(bool pressed) override { Press(pressed); }
    void OnDrag(Vector2 delta) override { Drag(delta); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    // How far the content must move (view plane) to sit where it may; `align` puts it at
    // the top-left whatever its size.
    Vector2 Correction(bool align) const;
    void MoveContent(const Vector2& viewOffset);
    Vector2 AllowedAxes() const;

    UIScrollMovement movement_ = UIScrollMovement::Vertical;
    bool dragEnabled_ = true;
    Ref<SceneObject> content_;
    bool springing_ = false;
    Vector3 springTarget_;
    float springStrength_ = 30.0f;
};

}  // namespace engine
