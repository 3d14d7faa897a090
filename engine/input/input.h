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

private:
    struct Edges {
        std::set<std::string, std::less<>> down, up;
    };
    static std::string MouseKey(int button) { return "mouse" + std::to_string(button); }

    Engine& engine_;
    std::set<std::string, std::less<>> held_;
    Edges pending_, current_;  // fed since the last frame / visible during this frame
    std::map<std::string, float, std::less<>> axes_;
    Vector2 mousePosition_;
    std::vector<Touch> touches_;
    std::vector<Touch> pendingTouches_;
};

}  // namespace engine
