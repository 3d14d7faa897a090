/*
 * Shifts an object from its template position towards one side of the screen, by an amount
 * recomputed from the UIRoot above it on enable and on each update. The first Apply stores the
 * local position, and later calls start from that stored value.
 */
#include "engine/ui/ui_anchor.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_root.h"

namespace engine {

ENGINE_COMPONENT(UIAnchor);

namespace {

struct NamedSide {
    const char* name;
    Vector2 side;
};
constexpr NamedSide kSides[] = {
    {"center", {0, 0}},   {"left", {-1, 0}},        {"right", {1, 0}},
    {"top", {0, 1}},      {"bottom", {0, -1}},      {"topLeft", {-1, 1}},
    {"topRight", {1, 1}}, {"bottomLeft", {-1, -1}}, {"bottomRight", {1, -1}},
};

}  // namespace

void UIAnchor::VisitFields(FieldVisitor& v) {
    std::string name = "center";
    // The current side is turned into its name first, so one visitor call serves both writing and
    // reading.
    for (const NamedSide& s : kSides)
        if (s.side == side_) name = s.name;
    v("side", name);
    if (!v.reading()) return;
    for (const NamedSide& s : kSides)
        if (name == s.name) {
            side_ = s.side;
            return;
        }
    throw FieldError(
        "field 'side': expected center, left, right, top, bottom, topLeft, "
        "topRight, bottomLeft or bottomRight, got '" +
        name + "'");
}

void UIAnchor::Apply() {
    // Taken once, before any shift; reading it again later would add the offset on top of an
    // earlier one.
    if (!placed_) {
        reference_ = transform().localPosition();
        placed_ = true;
    }
    const UIRoot* root = gameObject().GetComponentInParent<UIRoot>();
    if (!root) return;
    // Half the surplus lies on each side: a reference width of 1280 with 1560 active gives 140, so
    // "left" moves by -140 and "center" by 0.
    const Vector2 beyond = (root->activeSize() - root->referenceSize) * 0.5f;
    const Vector3 at(reference_.x + side_.x * beyond.x, reference_.y + side_.y * beyond.y,
                     reference_.z);
    if (!(at == transform().localPosition())) transform().SetLocalPosition(at);
}

}  // namespace engine
