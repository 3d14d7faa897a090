#pragma once
// The immediate-mode debug pass: once a frame, after the late updates, every enabled
// component that draws debug controls (a DebugGuiDrawer) is asked to draw them. Nothing is
// drawn on screen: the pass records each labelled button with its width, so that a script
// (`debug-press LABEL`) or a test can press it; a press counts for the next pass, where the
// button of that label reports true once.
//
// Drawers add themselves on enable and leave on disable (DebugGuiDrawer does both through
// the helpers below). Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class DebugGui;

class DebugGuiDrawer {
public:
    virtual ~DebugGuiDrawer() = default;
    virtual void OnDebugGui(DebugGui& gui) = 0;
};

class DebugGui final : public EngineSystem {
public:
    struct Control {
        std::string label;
        float width = 0;
    };

    explicit DebugGui(Engine&) {}

    void Add(DebugGuiDrawer* drawer);
    void Remove(DebugGuiDrawer* drawer);

    // Inside OnDebugGui: a button; true in the pass after it was pressed.
    bool Button(std::string_view label, float width);

    // Presses the button of that label in the next pass; false (nothing pressed) when the
    // last pass drew none of that label.
    bool Press(std::string_view label);
    // The controls of the last complete pass, in the order they were drawn.
    const std::vector<Control>& lastPass() const { return last_; }

    // Runs a pass now (the frame's own pass runs after the late updates).
    void RunPass();
    void AfterLateUpdate() override { RunPass(); }

private:
    std::vector<DebugGuiDrawer*> drawers_;
    std::vector<Control> current_;
    std::vector<Control> last_;
    std::vector<std::string> pressed_;
    bool inPass_ = false;
};

}  // namespace engine
