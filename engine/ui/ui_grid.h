#pragma once
// Lays its children out in cells: the first child's pivot sits at the grid's origin and each
// next one a cell further right (horizontal) or down (vertical), starting a new row (or
// column) after `maxPerLine` cells when that is above zero. Inactive children are left out
// unless `hideInactive` is off. With alphabetic sorting the order is by object name, else
// the children's own order. Reposition happens at Start, on request, and in the next
// update after `repositionNow` is set.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

enum class UIGridArrangement { Horizontal, Vertical };
enum class UIGridSorting { None, Alphabetic };

class UIGrid : public Component {
public:
    Event<> onReposition;

    float cellWidth = 200.0f;
    float cellHeight = 200.0f;
    int maxPerLine = 0;
    UIGridArrangement arrangement = UIGridArrangement::Horizontal;
    UIGridSorting sorting = UIGridSorting::None;
    bool hideInactive = true;
    bool repositionNow = false;

    void Reposition();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override { Reposition(); }
    void Update() override;
};

}  // namespace engine
