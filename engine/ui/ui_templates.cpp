/*
 * Turns a template file into live objects whose widgets call the window's callbacks. Build loads
 * and caches the file, walks its JSON to check each callback name it can reach, lets the scene
 * builder create the objects, and only then subscribes the callbacks. The check comes first
 * because a failure after building would leave objects under the parent. Nested templates go
 * through the same cache, and the first load of a file also reports its sprites that have no
 * picture.
 */
#include "engine/ui/ui_templates.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui_sprites.h"

namespace engine {
namespace {

std::string FileOf(std::string_view name) {
    return "ui/" + std::string(name) + ".json";
}

// The object's name as the build will give it; a template instance without one keeps its
// template's root name, which is by custom the template's.
std::string NameOf(const Json& node) {
    if (!node.is_object()) return "GameObject";
    // "name" is tried first, so an instance's own name wins over its template's.
    for (const char* key : {"name", "template"})
        if (auto it = node.find(key); it != node.end() && it->is_string())
            return it->get<std::string>();
    return "GameObject";
}

// Walks the built objects depth first and subscribes the action behind each name their callback
// fields hold. It works on the real components, so nested template content is bound as well.
void BindTree(SceneObject& object, const UICallbackTable& callbacks, const std::string& file) {
    for (const auto& c : object.components()) {
        auto* fields = dynamic_cast<UICallbackFields*>(c.get());
        // The flag keeps a component from being subscribed twice, which would run its action twice
        // per event.
        if (!fields || fields->callbacksBound) continue;
        fields->callbacksBound = true;
        fields->VisitCallbackFields([&](const char* field, const std::vector<std::string>& names,
                                        const UICallbackFields::Subscribe& subscribe) {
            for (const std::string& n : names) {
                if (const Action<>* action = callbacks.Find(n))
                    subscribe(*action);
                else  // checked before building; only a template changed meanwhile gets here
                    Log::Error(file + ": " + object.name() + " '" + field +
                               "': unknown callback '" + n + "'");
            }
        });
    }
    for (Transform* child : object.transform().children())
        BindTree(child->gameObject(), callbacks, file);
}

// Every (atlas, sprite name) a sprite of the tree names, once each, in tree order.
void SpritesNamed(const Json& node, std::vector<std::pair<std::string, std::string>>& out) {
    if (!node.is_object()) return;
    if (auto list = node.find("components"); list != node.end() && list->is_array())
        for (const Json& c : *list) {
            // The Json defaults here and below accept a value of any type, so an odd field is
            // skipped instead of throwing.
            if (!c.is_object() || c.value("type", Json()) != "UISprite") continue;
            auto fields = c.find("fields");
            if (fields == c.end() || !fields->is_object()) continue;
            const Json atlas = fields->value("atlas", Json("")),
                       name = fields->value("spriteName", Json(""));
            if (!atlas.is_string() || !name.is_string() || name.get<std::string>().empty())
                continue;
            std::pair<std::string, std::string> named{atlas.get<std::string>(),
                                                      name.get<std::string>()};
            // A linear search keeps tree order, so warnings come out in the order the sprites
            // appear in the file.
            if (std::find(out.begin(), out.end(), named) == out.end())
                out.push_back(std::move(named));
        }
    if (auto list = node.find("children"); list != node.end() && list->is_array())
        for (const Json& child : *list) SpritesNamed(child, out);
}

}  // namespace

bool UITemplates::Exists(std::string_view name) const {
    return engine_.assets().Exists(FileOf(name));
}

// Returns the parsed file from the cache, reading it on first use. A failure is not cached, so the
// next call tries the file again. The returned pointer stays good while other files are added,
// since an unordered_map does not move its elements when it grows; CheckNode relies on this when
// it loads a nested template while holding nodes of the outer one.
const Json* UITemplates::Load(const std::string& file, std::string* error) {
    if (auto it = cache_.find(file); it != cache_.end()) return &it->second;
    std::optional<Json> json = engine_.assets().ReadJson(file, error);
    if (!json) return nullptr;
    // A non-object gets the end iterator here, and the test below checks is_object first, before
    // it looks at the iterator.
    auto objects = json->is_object() ? json->find("objects") : json->end();
    if (!json->is_object() || objects == json->end() || !objects->is_array() ||
        objects->size() != 1) {
        if (error)
            *error = file + ": a template has an 'objects' list with exactly one root object";
        return nullptr;
    }
    const Json& kept = cache_.emplace(file, std::move(*json)).first->second;
    // Runs only on the load that fills the cache, so later builds from the same file do not repeat
    // the warnings.
    WarnMissingSprites(file, kept);
    return &kept;
}

void UITemplates::WarnMissingSprites(const std::string& file, const Json& json) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const Json& root : json["objects"]) SpritesNamed(root, named);
    UISprites& sprites = engine_.System<UISprites>();
    for (const auto& [atlas, name] : named)
        if (!sprites.Find(atlas, name))
            Log::Warning(file + ": no sprite '" + (atlas.empty() ? name : atlas + "/" + name) +
                         "' (drawn as a placeholder)");
}

SceneObject* UITemplates::Build(std::string_view name, Transform* parent,
                                const UICallbackTable& callbacks, std::string* error) {
    const std::string file = FileOf(name);
    std::string why;
    SceneObject* built = nullptr;
    if (const Json* json = Load(file, &why)) {
        const Json& root = (*json)["objects"][0];
        // An empty string means no problem was found; any other text is the reason nothing gets
        // built.
        why = CheckNode(root, NameOf(root), callbacks, 0);
        if (!why.empty())
            why = file + ": " + why;
        else
            built = engine_.scenes().BuildTemplate(root, file, parent, &why);
    }
    // Reached by a failed load, a failed check and a failed build alike; `why` holds the cause in
    // each case.
    if (!built) {
        Log::Error("UI template '" + std::string(name) + "' not built: " + why);
        if (error) *error = why;
        return nullptr;
    }
    BindTree(*built, callbacks, file);
    return built;
}

// Returns the first unknown callback in the node and what lies below it, or an empty string.
// `path` grows by one object name per child, as in "Window/Buttons/Close", so the message points
// at the widget.
std::string UITemplates::CheckNode(const Json& node, const std::string& path,
                                   const UICallbackTable& callbacks, int depth) {
    // Shape errors, nesting too deep included, are left to the scene builder, which names
    // them precisely.
    if (!node.is_object() || depth > kMaxObjectNesting) return {};
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        // The load error is dropped because the scene builder meets the same template and reports
        // it.
        std::string ignored;
        const Json* inner = engine_.scenes().TemplateExists(t->get<std::string>())
                                ? Load("templates/" + t->get<std::string>() + ".json", &ignored)
                                : nullptr;
        // The path stays that of the instance, so the message names the place in the outer
        // template where the widget is used.
        return inner ? CheckNode((*inner)["objects"][0], path, callbacks, depth + 1) : "";
    }
    if (auto list = node.find("components"); list != node.end() && list->is_array())
        for (const Json& component : *list)
            if (std::string e = CheckComponent(component, path, callbacks); !e.empty()) return e;
    if (auto list = node.find("children"); list != node.end() && list->is_array())
        for (const Json& child : *list) {
            const std::string childPath = path + "/" + NameOf(child);
            if (std::string e = CheckNode(child, childPath, callbacks, depth + 1); !e.empty())
                return e;
        }
    return {};
}

// Creates a throwaway component of the named type, reads the JSON fields into it and asks it for
// its callback names. This way the check needs no list of which types have callback fields or what
// they are called.
std::string UITemplates::CheckComponent(const Json& component, const std::string& path,
                                        const UICallbackTable& callbacks) {
    if (!component.is_object()) return {};
    auto type = component.find("type");
    auto fields = component.find("fields");
    if (type == component.end() || !type->is_string() || fields == component.end()) return {};
    // A loose instance reads the fields the way the build will, without touching the world.
    std::unique_ptr<Component> probe = ComponentRegistry::Create(type->get<std::string>());
    auto* named = dynamic_cast<UICallbackFields*>(probe.get());
    if (!named) return {};
    try {
        FieldVisitor reader(*fields, nullptr);
        probe->VisitFields(reader);
    } catch (const std::exception&) {
        return {};
    }
    std::string problem;
    named->VisitCallbackFields([&](const char* field, const std::vector<std::string>& names,
                                   const UICallbackFields::Subscribe&) {
        // Only the first unknown name is kept. A UIToggle at "Window/Sound" whose onChange lists
        // "Save" and an unknown "Mute" gives "Window/Sound (UIToggle) 'onChange': unknown callback
        // 'Mute'". The subscribe function goes unused, since the probe is discarded.
        for (const std::string& n : names)
            if (problem.empty() && !callbacks.Find(n))
                problem = path + " (" + type->get<std::string>() + ") '" + field +
                          "': unknown callback '" + n + "'";
    });
    return problem;
}

}  // namespace engine
