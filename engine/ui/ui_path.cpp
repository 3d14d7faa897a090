/*
 * Resolves a slash-separated object path in two passes, first with its leading part as a top-level
 * object's name, then as a path below each UI root.
 */
#include "engine/ui/ui_path.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_root.h"

namespace engine {

SceneObject* FindUIObject(const Engine& engine, std::string_view path) {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (const auto& object : engine.objects()) {
        if (object->destroyed() || object->transform().parent() || object->name() != first)
            continue;
        if (rest.empty()) return object.get();
        // A failed lookup moves on to the next object, since several top-level objects may share a
        // name.
        if (Transform* t = object->transform().Find(rest)) return &t->gameObject();
    }
    // The whole path is used here because its first part names something below the root.
    for (const UIRoot* root : engine.FindAll<UIRoot>(true))
        if (Transform* t = root->transform().Find(path)) return &t->gameObject();
    return nullptr;
}

}  // namespace engine
