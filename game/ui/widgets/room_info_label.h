#pragma once
// A list row naming a room and its id, dragging the list it sits in.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"

namespace tharnvale {

class RoomInfoLabel final : public engine::Component {
public:
    engine::Ref<engine::UILabel> roomNameLabel;
    engine::Ref<engine::UILabel> roomIDLabel;
    engine::Ref<engine::UIDragScrollView> uIDragScrollView;

    void SetRoomInfo(const std::string& roomName, const std::string& roomId);
    void SetScrollView(engine::UIScrollView* view);

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
