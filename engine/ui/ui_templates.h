#pragma once
// Window templates: assets/ui/NAME.json in the scene and template format (see
// engine/core/scenes.h), built under a parent with the callbacks their widgets name bound
// from the window's table. Every name is checked before anything is built: an unknown
// callback, like a missing or malformed file, is an error naming the file and the widget's
// path in the template, nothing is built, and the parent is left as it was.
//
// A sprite the template names that has no picture (see engine/ui/ui_sprites.h) is one
// warning when the file is first read, naming the file and the sprite; the build goes on.

#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/ui/ui_callbacks.h"

namespace engine {

class UITemplates : public EngineSystem {
public:
    explicit UITemplates(Engine& engine) : engine_(engine) {}

    // The new root object, or null with the cause logged and written to `error`.
    SceneObject* Build(std::string_view name, Transform* parent, const UICallbackTable& callbacks,
                       std::string* error = nullptr);
    bool Exists(std::string_view name) const;

private:
    const nlohmann::json* Load(const std::string& file, std::string* error);
    void WarnMissingSprites(const std::string& file, const nlohmann::json& json);
    std::string CheckNode(const nlohmann::json& node, const std::string& path,
                          const UICallbackTable& callbacks, int depth);
    std::string CheckComponent(const nlohmann::json& component, const std::string& path,
                               const UICallbackTable& callbacks);

    Engine& engine_;
    std::unordered_map<std::string, nlohmann::json> cache_;
};

}  // namespace engine
