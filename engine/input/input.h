#pragma once
// What the player is pressing, as the game reads it each frame. A back end (the script
// driver now, a desktop window later) feeds it between frames; edges ("went down this
// frame") last for exactly one frame.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

// Axes the game reads by name; back ends set them with Input::SetAxis.
struct InputAxes {
    static constexpr std::string_view Vertical = "Vertical";
    static constexpr std::string_view Horizontal = "Horizontal";
    static constexpr std::string_view VerticalJoyStick = "VerticalJoyStick";
    static constexpr std::string_view HorizontalJoyStick = "HorizontalJoyStick";
    static constexpr std::string_view JoyStickDeltaX = "JoyStickDeltaX";
    static constexpr std::string_view JoyStickDeltaY = "JoyStickDeltaY";
    static constexpr std::string_view MouseDeltaX = "MouseDeltaX";
    static constexpr std::string_view MouseDeltaY = "MouseDeltaY";
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineSystem {
public:
    explicit Input(Engine& engine) : engine_(engine) {}
    int Priority() const override { return -1000; }  // edges clear before anything else runs
    void FrameBegin() override;

    static Input& Current() { return Engine::Current().System<Input>(); }

    // Feeding (back ends).
    void SetKey(std::string_view key, bool down);
    void SetAxis(std::string_view axis, float value);
    void SetMouseButton(int button, bool down);
    void SetMousePosition(const Vector2& position);
    void BeginTouch(int fingerId, const Vector2& position);
    void MoveTouch(int fingerId, const Vector2& position);
    void EndTouch(int fingerId);
    // Gamepad buttons by name ("A", "B", "Start", ...), with the same one-frame edges as keys.
    void SetGamepadButton(std::string_view button, bool down);
    // Gamepad buttons by number, as the first gamepad numbers them from 0 (the desktop back
    // end feeds both the name and the number of each button it knows).
    void SetGamepadButton(int number, bool down) { SetGamepadButton(std::to_string(number), down); }
    // Set by the UI each frame, before the game's updates run.
    void SetPointerOverUI(bool over) { pointerOverUI_ = over; }

    // Reading (game).
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    float GetAxis(std::string_view axis) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return mousePosition_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    bool GetGamepadButton(std::string_view button) const;
    bool GetGamepadButtonDown(std::string_view button) const;
    bool GetGamepadButtonUp(std::string_view button) const;
    bool GetGamepadButton(int number) const { return GetGamepadButton(std::to_string(number)); }
    bool GetGamepadButtonDown(int number) const {
        return GetGamepadButtonDown(std::to_string(number));
    }
    bool GetGamepadButtonUp(int number) const { return GetGamepadButtonUp(std::to_string(number)); }
    // A pointer is over a widget that takes hits, or is dragging one: the world should not
    // react to it (camera turns, taps on the ground).
    bool isPointerOverUI() const { return pointerOverUI_; }
    // The game asks the window to hold the cursor: hidden, kept inside, the mouse's motion
    // still read as MouseDeltaX/Y while its position stays put. A back end without a cursor
    // only keeps the request; the desktop lets the cursor go when the window loses focus.
    void SetCursorHeld(bool held) { cursorHeld_ = held; }
    bool cursorHeld() const { return cursorHeld_; }

private:
    struct Edges {
        std::set<std::string, std::less<>> down, up;
    };
    static std::string MouseKey(int button) { return "mouse" + std::to_string(button); }
    static std::string PadKey(std::string_view button) { return "gamepad:" + std::string(button); }

    Engine& engine_;
    std::set<std::string, std::less<>> held_;
    Edges pending_, current_;  // fed since the last frame / visible during this frame
    std::map<std::string, float, std::less<>> axes_;
    Vector2 mousePosition_;
    std::vector<Touch> touches_;
    std::vector<Touch> pendingTouches_;
    bool pointerOverUI_ = false;
    bool cursorHeld_ = false;
};

}  // namespace engine
