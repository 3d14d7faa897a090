#pragma once
// A developer panel of teleport buttons: each debug pass draws one button per point,
// labelled " 1- " followed by the point's index and a blank, 130 units wide; pressing one
// places the player's character at that point at once. A point that is not finite is
// logged once and gets no button.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/debug_gui.h"

namespace tharnvale {

class FastTeleport final : public engine::Component, public engine::DebugGuiDrawer {
public:
    static constexpr float kButtonWidth = 130.0f;

    std::vector<engine::Vector3> teleportPoint;

    static std::string Label(size_t index);
    void OnDebugGui(engine::DebugGui& gui) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Place(const engine::Vector3& point);
    bool reported_ = false;
};

}  // namespace tharnvale
