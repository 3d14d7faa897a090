/*
 * Buffers what back ends feed between frames and publishes it to the game in FrameBegin. Key edges
 * and touch events wait in pending_ and pendingTouches_ until FrameBegin turns them into current_
 * and touches_, while held keys, axes and the mouse position change at once. Mouse and gamepad
 * buttons are stored as keys with prefixed names, so SetKey and the GetKey family serve them too.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

void Input::FrameBegin() {
    current_ = std::move(pending_);
    // A moved-from set is left in an unspecified state, so pending_ is emptied explicitly;
    // otherwise old edges could show again next frame.
    pending_ = {};
    // Touches that ended last frame leave; those still down become stationary unless fed.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }
    // A touch that began and ended between two frames still shows Began for one frame.
    std::vector<Touch> carried;
    for (const Touch& fed : pendingTouches_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == fed.fingerId; });
        if (it == touches_.end()) {
            if (fed.phase == TouchPhase::Began) touches_.push_back(fed);
            continue;
        }
        if (fed.phase == TouchPhase::Began) continue;  // already down
        // The end is held back for the next frame, since applying it now would overwrite Began
        // before the game had seen it.
        if (it->phase == TouchPhase::Began && fed.phase == TouchPhase::Ended) {
            carried.push_back(fed);
            continue;
        }
        // Several moves in one frame add up: from x 10 to 14 and then to 17 gives 4 + 3 = 7.
        it->deltaPosition = it->deltaPosition + (fed.position - it->position);
        it->position = fed.position;
        if (it->phase != TouchPhase::Ended) it->phase = fed.phase;
    }
    pendingTouches_ = std::move(carried);
}

void Input::SetKey(std::string_view key, bool down) {
    // Reporting the same state again makes no edge. A press and release between two frames yields
    // both edges, though GetKey is already false by then.
    const bool was = held_.count(key) > 0;
    if (down && !was) {
        held_.emplace(key);
        pending_.down.emplace(key);
    } else if (!down && was) {
        held_.erase(held_.find(key));
        pending_.up.emplace(key);
    }
}

void Input::SetAxis(std::string_view axis, float value) {
    axes_[std::string(axis)] = value;
}
void Input::SetMouseButton(int button, bool down) {
    SetKey(MouseKey(button), down);
}
void Input::SetMousePosition(const Vector2& position) {
    mousePosition_ = position;
}

void Input::BeginTouch(int fingerId, const Vector2& position) {
    pendingTouches_.push_back({fingerId, position, Vector2(), TouchPhase::Began});
}
void Input::MoveTouch(int fingerId, const Vector2& position) {
    pendingTouches_.push_back({fingerId, position, Vector2(), TouchPhase::Moved});
}
void Input::EndTouch(int fingerId) {
    // The caller gives no position, so the latest known one is used. A finger known to neither
    // list gets the default, and FrameBegin drops its event.
    Vector2 at;
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) at = t.position;
    for (const Touch& t : pendingTouches_)  // newer than what the frame saw
        if (t.fingerId == fingerId) at = t.position;
    pendingTouches_.push_back({fingerId, at, Vector2(), TouchPhase::Ended});
}

void Input::SetGamepadButton(std::string_view button, bool down) {
    SetKey(PadKey(button), down);
}
bool Input::GetGamepadButton(std::string_view button) const {
    return GetKey(PadKey(button));
}
bool Input::GetGamepadButtonDown(std::string_view button) const {
    return GetKeyDown(PadKey(button));
}
bool Input::GetGamepadButtonUp(std::string_view button) const {
    return GetKeyUp(PadKey(button));
}

bool Input::GetKey(std::string_view key) const {
    return held_.count(key) > 0;
}
bool Input::GetKeyDown(std::string_view key) const {
    return current_.down.count(key) > 0;
}
bool Input::GetKeyUp(std::string_view key) const {
    return current_.up.count(key) > 0;
}
// An axis keeps its value across frames until it is set again; one that was never set reads 0.
float Input::GetAxis(std::string_view axis) const {
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}
bool Input::GetMouseButton(int button) const {
    return GetKey(MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) const {
    return GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) const {
    return GetKeyUp(MouseKey(button));
}

}  // namespace engine
