/*
 * Shows a room's name and id in a list row, skipping a label or drag part that is not set.
 */
#include "game/ui/widgets/room_info_label.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace tharnvale {

void RoomInfoLabel::SetRoomInfo(const std::string& roomName, const std::string& roomId) {
    if (engine::UILabel* name = roomNameLabel.get()) name->SetText(roomName);
    if (engine::UILabel* id = roomIDLabel.get()) id->SetText(roomId);
}

void RoomInfoLabel::SetScrollView(engine::UIScrollView* view) {
    // Hands the list's view to the drag part, which is how a drag on the row reaches the list.
    if (engine::UIDragScrollView* drag = uIDragScrollView.get()) drag->SetScrollView(view);
}

void RoomInfoLabel::VisitFields(engine::FieldVisitor& v) {
    v("roomNameLabel", roomNameLabel);
    v("roomIDLabel", roomIDLabel);
    v("uIDragScrollView", uIDragScrollView);
}

ENGINE_COMPONENT(RoomInfoLabel);

}  // namespace tharnvale
