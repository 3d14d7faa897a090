/*
 * Places an object's children on a regular lattice by writing their local positions, then raises
 * onReposition. Reposition does it in one pass: gather the children, sort them if asked, and walk
 * them with two counters. Update calls it only when repositionNow is set, so a changed cell size
 * or a new child has no effect until a reposition is requested.
 */
#include "engine/ui/ui_grid.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"

namespace engine {

ENGINE_COMPONENT(UIGrid);

void UIGrid::VisitFields(FieldVisitor& v) {
    std::string arrange = arrangement == UIGridArrangement::Horizontal ? "horizontal" : "vertical";
    std::string sort = sorting == UIGridSorting::Alphabetic ? "alphabetic" : "none";
    v("cellWidth", cellWidth);
    v("cellHeight", cellHeight);
    v("maxPerLine", maxPerLine);
    v("arrangement", arrange);
    v("sorting", sort);
    v("hideInactive", hideInactive);
    // Both words are checked before either enum is assigned, so a bad one throws with the old
    // arrangement and sorting still in place.
    if (!v.reading()) return;
    if (arrange != "horizontal" && arrange != "vertical")
        throw FieldError("field 'arrangement': expected horizontal or vertical, got '" + arrange +
                         "'");
    if (sort != "none" && sort != "alphabetic")
        throw FieldError("field 'sorting': expected none or alphabetic, got '" + sort + "'");
    arrangement =
        arrange == "horizontal" ? UIGridArrangement::Horizontal : UIGridArrangement::Vertical;
    sorting = sort == "alphabetic" ? UIGridSorting::Alphabetic : UIGridSorting::None;
    if (maxPerLine < 0) maxPerLine = 0;
}

void UIGrid::Update() {
    if (repositionNow) Reposition();
}

void UIGrid::Reposition() {
    // Cleared before the work, so an onReposition listener that sets it again gets another pass in
    // a later update.
    repositionNow = false;
    std::vector<Transform*> cells;
    for (Transform* child : transform().children())
        if (!hideInactive || child->gameObject().activeSelf()) cells.push_back(child);
    // Names compare character by character, so "Item10" comes before "Item2"; the stable sort
    // keeps equal names in child order.
    if (sorting == UIGridSorting::Alphabetic)
        std::stable_sort(cells.begin(), cells.end(), [](const Transform* a, const Transform* b) {
            return a->gameObject().name() < b->gameObject().name();
        });
    // With three per line, horizontal and 200 by 200 cells, the fifth child has along 1 and across
    // 1 and lands at (200, -200). Without a limit across stays 0.
    int along = 0, across = 0;
    for (Transform* cell : cells) {
        const bool horizontal = arrangement == UIGridArrangement::Horizontal;
        const float x = (horizontal ? along : across) * cellWidth;
        const float y = -(horizontal ? across : along) * cellHeight;
        cell->SetLocalPosition({x, y, cell->localPosition().z});
        if (++along >= maxPerLine && maxPerLine > 0) {
            along = 0;
            ++across;
        }
    }
    onReposition.Raise();
}

}  // namespace engine
