#pragma once
// Building a window of class T from a template under a parent. The template's controls
// name the window's operations (T::TemplateCallbacks); the names are bound before the
// window component exists, so each one goes through a handle that the new window fills.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui_callbacks.h"
#include "engine/ui/ui_templates.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

using WindowFactory = UIWindow* (*)(engine::Transform& parent, const std::string& templateName);

template <class T>
UIWindow* MakeWindow(engine::Transform& parent, const std::string& templateName) {
    auto slot = std::make_shared<engine::Ref<T>>();
    engine::UICallbackTable table;
    if constexpr (requires { T::TemplateCallbacks(); }) {
        for (const TemplateCallback<T>& row : T::TemplateCallbacks()) {
            auto operation = row.operation;
            table.Add(std::string(row.name), [slot, operation] {
                if (T* window = slot->get()) (window->*operation)();
            });
        }
    }
    engine::Engine& engine = parent.gameObject().engine();
    engine::SceneObject* root =
        engine.System<engine::UITemplates>().Build(templateName, &parent, table);
    if (!root) return nullptr;
    // Built closed: a window opens only through the manager.
    root->SetActive(false);
    T* window = root->AddComponent<T>();
    *slot = window;
    return window;
}

// The factory of each identifier, indexed by UIWindowEnum.
WindowFactory FactoryOf(UIWindowEnum window);

}  // namespace tharnvale
