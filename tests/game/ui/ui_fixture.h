#pragma once
// A UI root carrying the window manager, set up as the first state does, on the game's own
// window templates; time moves only through Advance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "game/base/application.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale::testing {

// The window manager posts its reports to the application object. Here they go to the
// engine's own main-thread queue instead, so no application object starts the game states,
// whose steps would open and close windows under the test.
class QueueOnlyApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        engine::Engine::Current().mainThreadQueue().Post(std::move(action));
    }
    void AddNextState(GameStates, bool) override {}
    void RestartCurrentState() override {}

    static IApplication& Instance() {
        static QueueOnlyApplication application;
        return application;
    }
};

class UIManagerTest : public ::testing::Test {
protected:
    UIManagerTest() {
        previousProvider = IApplication::SetProvider(&QueueOnlyApplication::Instance);
        engine::SceneObject& root = engine.CreateObject("UIRoot");
        root.AddComponent<engine::UIRoot>();
        ui = root.AddComponent<UISingleton>();
        ui->SetOnReady([this] { ++readies; });
        ui->EnterGameState();
        readies = 0;
    }
    ~UIManagerTest() override { IApplication::SetProvider(previousProvider); }

    // Whole frames of 1/100 s, so that times in tests read as they are written.
    void Advance(float seconds) {
        const int frames = static_cast<int>(seconds * 100.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(0.01f);
    }
    std::vector<UIWindowEnum> OpenWindows() const {
        std::vector<UIWindowEnum> out;
        for (UIWindow* w : ui->windows())
            if (w->isOpen()) out.push_back(w->WindowEnum);
        return out;
    }
    const engine::UILabel* Label(const UIWindow& window, const char* path) const {
        engine::Transform* t = window.transform().Find(path);
        return t ? t->gameObject().GetComponent<engine::UILabel>() : nullptr;
    }
    std::string Text(const UIWindow& window, const char* path) const {
        const engine::UILabel* label = Label(window, path);
        return label ? label->text() : "<missing " + std::string(path) + ">";
    }
    bool Active(const UIWindow& window, const char* path) const {
        engine::Transform* t = window.transform().Find(path);
        return t && t->gameObject().activeInHierarchy();
    }

    engine::Engine engine;
    engine::LogCapture log;
    IApplication::Provider previousProvider = nullptr;
    UISingleton* ui = nullptr;
    int readies = 0;
};

}  // namespace tharnvale::testing
