#pragma once
// A group of widgets drawn together: its alpha multiplies theirs, its depth orders it among
// other panels (a higher panel's widgets are over every widget of a lower one), and
// disabling it hides them. With clipping on, only the part of its children inside the clip
// rectangle (in the panel's local plane) shows and takes hits.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class UIPanel : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }
    float finalAlpha() const;
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    bool clipping() const { return clipping_; }
    void SetClipping(bool on) { clipping_ = on; }
    UIRect clipRect() const {
        return UIRect::FromPivot(clipSize_, {0.5f, 0.5f}).Offset(clipCenter_);
    }
    void SetClipRect(const Vector2& center, const Vector2& size) {
        clipCenter_ = center;
        clipSize_ = size;
    }
    // True without clipping; otherwise whether the point falls inside the clip rectangle.
    bool ClipContains(const Vector3& world) const;

    void VisitFields(FieldVisitor& v) override;

private:
    float alpha_ = 1.0f;
    int depth_ = 0;
    bool clipping_ = false;
    Vector2 clipCenter_;
    Vector2 clipSize_{100.0f, 100.0f};
};

}  // namespace engine
