#include "engine/ui/debug_gui.h"

#include <algorithm>

namespace engine {

void DebugGui::Add(DebugGuiDrawer* drawer) {
    if (drawer && std::find(drawers_.begin(), drawers_.end(), drawer) == drawers_.end())
        drawers_.push_back(drawer);
}

void DebugGui::Remove(DebugGuiDrawer* drawer) {
    // During a pass the slot is only emptied, so the walk stays valid.
    for (DebugGuiDrawer*& d : drawers_)
        if (d == drawer) d = nullptr;
    if (!inPass_) std::erase(drawers_, nullptr);
}

bool DebugGui::Button(std::string_view label, float width) {
    current_.push_back({std::string(label), width});
    const auto it = std::find(pressed_.begin(), pressed_.end(), label);
    if (it == pressed_.end()) return false;
    pressed_.erase(it);
    return true;
}

bool DebugGui::Press(std::string_view label) {
    const bool drawn =
        std::any_of(last_.begin(), last_.end(), [&](const Control& c) { return c.label == label; });
    if (drawn) pressed_.emplace_back(label);
    return drawn;
}

void DebugGui::RunPass() {
    current_.clear();
    inPass_ = true;
    for (size_t i = 0; i < drawers_.size(); ++i)
        if (DebugGuiDrawer* drawer = drawers_[i]) drawer->OnDebugGui(*this);
    inPass_ = false;
    std::erase(drawers_, nullptr);
    // A press whose button was not drawn again is dropped, not kept for later.
    pressed_.clear();
    last_ = std::move(current_);
    current_.clear();
}

}  // namespace engine
