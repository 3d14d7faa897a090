#pragma once
// A root at the world origin on a 1920 x 1080 screen (one pixel per UI unit, UI (0, 0) at
// pixel (960, 540)), widgets made in code, and a probe that writes down its events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine::testing {

class Probe : public Component, public UIEventReceiver {
public:
    std::vector<std::string> events;
    void OnPress(bool down) override { events.push_back(down ? "press" : "release"); }
    void OnClick() override { events.push_back("click"); }
    void OnDragStart() override { events.push_back("dragstart"); }
    void OnDrag(Vector2 d) override {
        events.push_back("drag " + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
    }
    void OnDragEnd() override { events.push_back("dragend"); }
    void OnHover(bool over) override { events.push_back(over ? "hover" : "unhover"); }
    void OnSelect(bool on) override { events.push_back(on ? "select" : "deselect"); }
};

inline EngineOptions TestAssets() {
    EngineOptions o;
    o.assetsDir = THARNVALE_TEST_DATA;
    return o;
}

class UIFixture : public ::testing::Test {
protected:
    UIFixture() {
        Log::SetStderr(false);
        root = engine.CreateObject("UIRoot").AddComponent<UIRoot>();
    }
    ~UIFixture() override { Log::SetStderr(true); }

    template <class W = UIWidget>
    W* Widget(const std::string& name, Vector2 at, Vector2 size, int depth = 0,
              Transform* parent = nullptr) {
        SceneObject& o = engine.CreateObject(name, parent ? parent : &root->transform());
        o.transform().SetLocalPosition(Vector3(at));
        W* w = o.AddComponent<W>();
        w->SetSize(size);
        w->SetDepth(depth);
        return w;
    }
    // A widget that takes hits and writes down what it hears.
    Probe* Pressable(const std::string& name, Vector2 at, Vector2 size, int depth = 0,
                     Transform* parent = nullptr) {
        UIWidget* w = Widget(name, at, size, depth, parent);
        w->AddComponent<UICollider>();
        return w->AddComponent<Probe>();
    }
    Vector2 Screen(Vector2 ui) const { return root->UIToScreen(ui); }
    Input& input() { return engine.System<Input>(); }
    void Frame() { engine.Frame(1.0f / 60.0f); }
    // Down, then up a frame later, at a UI point.
    void Tap(Vector2 ui, int finger = 0) {
        input().BeginTouch(finger, Screen(ui));
        Frame();
        input().EndTouch(finger);
        Frame();
    }

    Engine engine{TestAssets()};
    UIRoot* root = nullptr;
    LogCapture log;
};

}  // namespace engine::testing
