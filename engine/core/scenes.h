#pragma once
// Scenes and templates built from JSON.
//
// A scene file (assets/scenes/NAME.json) and a template file (assets/templates/NAME.json)
// share one format:
//   { "objects": [ OBJECT, ... ] }        a template has exactly one root object
// OBJECT:
//   { "name": "Door", "tag": "Untagged", "layer": 0 | "UI", "active": true,
//     "persistent": false, "position": [x, y, z], "rotation": [pitch, yaw, roll],
//     "scale": [x, y, z],
//     "components": [ { "type": "Spinner", "enabled": true, "fields": { ... } } ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template, with the same pose and name keys as overrides:
//   { "template": "Torch", "name": "Torch (1)", "position": [1, 0, 2] }
// Every key is checked: an unknown key, component type or field is an error that names
// the file and where in it, and nothing of that file is left in the world. Objects nest at
// most kMaxObjectNesting levels, template instances counted, far beyond any real content:
// deeper trees are refused rather than run the recursive builder off the stack's end.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {

inline constexpr int kMaxObjectNesting = 256;

class Engine;
class SceneObject;
class Transform;
using Json = nlohmann::json;

// Progress of an asynchronous load; done after the frame that applied it.
struct SceneLoad {
    std::string name;
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    Event<> completed;
};

class Scenes {
public:
    explicit Scenes(Engine& engine) : engine_(engine) {}

    // Replaces every object not marked persistent with the scene, at the next frame.
    // A later request before then replaces the earlier one.
    void Load(std::string name);
    std::shared_ptr<SceneLoad> LoadAsync(std::string name);
    // Builds the scene at once (start-up, tests); false and an error on failure.
    bool LoadNow(const std::string& name, std::string* error = nullptr);
    const std::string& activeScene() const { return activeScene_; }
    bool HasPending() const { return pending_ != nullptr; }
    bool SceneExists(std::string_view name) const;

    // Builds a template's root object; null (and a logged error) when it is unknown or
    // malformed. Hooks of the new objects run before this returns.
    SceneObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
    SceneObject* Instantiate(std::string_view templateName, const Vector3& position,
                             const Quaternion& rotation, Transform* parent = nullptr);
    bool TemplateExists(std::string_view name) const;

    // The same from JSON already in memory; `source` names it in errors.
    bool BuildScene(const Json& scene, const std::string& source, std::string* error);
    SceneObject* BuildTemplate(const Json& root, const std::string& source, Transform* parent,
                               std::string* error);

    // Called by the engine at the start of a frame.
    void ApplyPending();

private:
    friend class SceneBuilder;
    const Json* TemplateJson(std::string_view name, std::string* error);
    bool BuildSceneAs(const Json& scene, const std::string& source, const std::string& name,
                      std::string* error);
    SceneObject* BuildTemplateAt(const Json& root, const std::string& source, Transform* parent,
                                 const std::optional<std::pair<Vector3, Quaternion>>& pose,
                                 std::string* error);
    SceneObject* InstantiateAt(std::string_view templateName, Transform* parent,
                               const std::optional<std::pair<Vector3, Quaternion>>& pose);

    Engine& engine_;
    std::string activeScene_;
    std::shared_ptr<SceneLoad> pending_;
    std::unordered_map<std::string, Json> templateCache_;
};

}  // namespace engine
