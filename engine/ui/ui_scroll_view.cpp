/*
 * Slides a content object about inside a view's region and brings it back when it leaves a gap.
 * region and contentBounds give two rectangles in the view's local plane, Correction turns them
 * into an offset, and MoveContent applies an offset in the space of the content's parent.
 * ResetPosition and Drag move the content at once, while a release works out a resting place and
 * leaves it to SpringTo and Update to ease there over several frames. The springing_ flag links
 * these paths: a press, a drag or a reset clears it so that the spring does not fight the new
 * movement.
 */
#include "engine/ui/ui_scroll_view.h"

#include <cmath>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

ENGINE_COMPONENT(UIScrollView);

namespace {
// Close enough to the spring's target to stop easing and snap onto it.
constexpr float kSpringDone = 0.01f;
}  // namespace

void UIScrollView::VisitFields(FieldVisitor& v) {
    // The enum is stored as a word. The string is filled before the visit so that a writing
    // visitor sees the current setting; a reading one may replace it, and it is then turned back
    // into the enum below.
    std::string movement = movement_ == UIScrollMovement::Horizontal ? "horizontal"
                           : movement_ == UIScrollMovement::Vertical ? "vertical"
                                                                     : "unrestricted";
    v("movement", movement);
    v("dragEnabled", dragEnabled_);
    v("restrictWithinPanel", restrictWithinPanel);
    v("content", content_);
    if (!v.reading()) return;
    if (movement == "horizontal")
        movement_ = UIScrollMovement::Horizontal;
    else if (movement == "vertical")
        movement_ = UIScrollMovement::Vertical;
    else if (movement == "unrestricted")
        movement_ = UIScrollMovement::Unrestricted;
    else
        throw FieldError("field 'movement': expected horizontal, vertical or unrestricted, got '" +
                         movement + "'");
}

SceneObject* UIScrollView::content() const {
    if (SceneObject* c = content_.get()) return c;
    const Transform& t = transform();
    return t.childCount() > 0 ? &t.GetChild(0).gameObject() : nullptr;
}

// A panel counts only while it clips; otherwise the object's widget gives the region.
std::optional<UIRect> UIScrollView::region() const {
    if (const UIPanel* p = GetComponent<UIPanel>(); p && p->clipping()) return p->clipRect();
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->localRect();
    return std::nullopt;
}

std::optional<UIRect> UIScrollView::contentBounds() const {
    const SceneObject* c = content();
    if (!c) return std::nullopt;
    std::optional<UIRect> bounds;
    for (const UIWidget* w : c->GetComponentsInChildren<UIWidget>()) {
        for (const Vector3& corner : w->worldCorners()) {
            // Corners go through world space, so scale and rotation between the content and the
            // view are included. Without widgets the result stays nullopt, and Correction then
            // asks for no movement.
            const Vector2 p = transform().InverseTransformPoint(corner).ToVector2();
            bounds = bounds ? bounds->Union({p, p}) : UIRect{p, p};
        }
    }
    return bounds;
}

Vector2 UIScrollView::AllowedAxes() const {
    switch (movement_) {
        case UIScrollMovement::Horizontal:
            return {1.0f, 0.0f};
        case UIScrollMovement::Vertical:
            return {0.0f, 1.0f};
        case UIScrollMovement::Unrestricted:
            break;
    }
    return {1.0f, 1.0f};
}

// Each axis closes one gap. With a region from x = -100 to 100 and content from -150 to 80, the
// content is wider than the region but its right edge falls short, so the offset is 100 - 80 = 20.
// The y axis points up, so the top edge is max.y.
Vector2 UIScrollView::Correction(bool align) const {
    const auto r = region();
    const auto c = contentBounds();
    if (!r || !c) return {};
    Vector2 offset;
    // Left edges meet when aligning or when the content is narrower than the region.
    if (align || c->width() <= r->width() || c->min.x > r->min.x)
        offset.x = r->min.x - c->min.x;
    else if (c->max.x < r->max.x)
        offset.x = r->max.x - c->max.x;
    // Top edges likewise.
    if (align || c->height() <= r->height() || c->max.y < r->max.y)
        offset.y = r->max.y - c->max.y;
    else if (c->min.y > r->min.y)
        offset.y = r->min.y - c->min.y;
    return Vector2::Scale(offset, AllowedAxes());
}

// The offset is converted as a direction, not as a point, because only its length and heading
// matter. It must end in the parent's space, where localPosition is measured.
void UIScrollView::MoveContent(const Vector2& viewOffset) {
    SceneObject* c = content();
    if (!c) return;
    Transform& t = c->transform();
    const Vector3 world = transform().TransformVector(Vector3(viewOffset));
    const Vector3 local = t.parent() ? t.parent()->InverseTransformVector(world) : world;
    t.SetLocalPosition(t.localPosition() + local);
}

void UIScrollView::ResetPosition() {
    springing_ = false;
    MoveContent(Correction(true));
}

void UIScrollView::SpringTo(const Vector3& contentLocalPosition, float strength) {
    springTarget_ = contentLocalPosition;
    // A strength of zero would make Update's share zero, and the content would never arrive, so
    // such values fall back to 30.
    springStrength_ = strength > 0.0f ? strength : 30.0f;
    springing_ = true;
}

void UIScrollView::Press(bool pressed) {
    if (pressed) {
        springing_ = false;
        return;
    }
    if (restrictWithinPanel) {
        const Vector2 fix = Correction(false);
        if (fix != Vector2::zero())
            if (SceneObject* c = content()) {
                // The content is moved only to learn its corrected local position, then put back,
                // so that the spring starts from where the player let go.
                const Vector3 before = c->transform().localPosition();
                MoveContent(fix);
                const Vector3 target = c->transform().localPosition();
                c->transform().SetLocalPosition(before);
                SpringTo(target);
            }
    }
    // Raised on each release, whether or not a drag took place, and before the spring has settled.
    onDragFinished.Raise();
}

void UIScrollView::Drag(const Vector2& screenDelta) {
    if (!dragEnabled_) return;
    const UIRoot* root = GetComponentInParent<UIRoot>();
    if (!root) return;
    springing_ = false;
    // Pixels become UI units, then a world direction, then one in the view's plane. At a
    // pixelScale of 2, a 30 pixel drag is 15 units.
    const Vector3 world =
        root->transform().TransformVector(Vector3(screenDelta / root->pixelScale()));
    const Vector2 viewDelta = transform().InverseTransformVector(world).ToVector2();
    MoveContent(Vector2::Scale(viewDelta, AllowedAxes()));
}

void UIScrollView::Update() {
    if (!springing_) return;
    SceneObject* c = content();
    if (!c) {
        springing_ = false;
        return;
    }
    Transform& t = c->transform();
    // Frame-rate independent easing: the same share of the way is covered per second.
    const float dt = gameObject().engine().time().unscaledDeltaTime;
    // With strength 30 and a frame of 1/60 s, the share is 1 - exp(-0.5), about 0.39. Two such
    // frames cover about 0.63, the same as one frame of 1/30 s.
    const float share = 1.0f - std::exp(-springStrength_ * dt);
    const Vector3 next = Vector3::Lerp(t.localPosition(), springTarget_, share);
    if (Vector3::Distance(next, springTarget_) < kSpringDone) {
        t.SetLocalPosition(springTarget_);
        springing_ = false;
    } else {
        t.SetLocalPosition(next);
    }
}

}  // namespace engine
