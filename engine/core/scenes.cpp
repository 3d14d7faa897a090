/*
 * Turns scene and template JSON into live objects, in phases, so that a bad file can be undone.
 * SceneBuilder creates the whole tree with its objects suspended and queues the references found
 * in component fields; then it resolves them, lifts the suspension and runs the hooks. Errors
 * travel as BuildError to BuildSceneAs or BuildTemplateAt, which call Abort to destroy what was
 * built and hand back a message. Scenes holds the one pending load, swaps the old scene for the
 * new and caches parsed templates.
 */
#include "engine/core/scenes.h"

#include <functional>
#include <set>
#include <stdexcept>

#include "engine/core/assets.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The message holds the place inside the file and the reason; Describe puts the source in front,
// giving for example "scenes/Town.json: objects[0] 'Door' components[1] (Spinner): unknown field
// 'sped'".
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stops a template that contains itself: instances pass at depths 0 to 15 and one met at depth 16
// is refused.
constexpr int kMaxTemplateDepth = 16;

// Where references of one scene or one template instance are looked up.
class Scope : public ObjectResolver {
public:
    explicit Scope(bool isTemplate) : isTemplate_(isTemplate) {}
    std::vector<SceneObject*> roots;

    // In a template the path starts below the root, so the root's name is not part of it. In a
    // scene the first segment names a root: "Door/Handle" looks for a root called Door and then
    // for Handle under it.
    SceneObject* Resolve(std::string_view path) const override {
        if (isTemplate_) {
            if (roots.empty()) return nullptr;
            Transform* t = roots.front()->transform().Find(path);
            return t ? &t->gameObject() : nullptr;
        }
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            // A miss does not end the search, as several roots may share a name and a later one
            // may hold the path.
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    // Counterpart of Resolve: climbs to the nearest root of this scope, collecting names. A Bulb
    // under the root Lamp gives "Lamp/Bulb" in a scene and "Bulb" in a template, whose root itself
    // gives ".". An object outside the scope gives an empty string.
    std::string PathOf(const SceneObject& object) const override {
        std::vector<std::string> parts;
        for (const Transform* t = &object.transform(); t; t = t->parent()) {
            const SceneObject* o = &t->gameObject();
            bool isRoot = std::find(roots.begin(), roots.end(), o) != roots.end();
            if (isRoot) {
                if (!isTemplate_) parts.push_back(o->name());
                std::string out;
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    out += (out.empty() ? "" : "/") + *it;
                return out.empty() ? "." : out;
            }
            parts.push_back(o->name());
        }
        return {};
    }

private:
    bool isTemplate_;
};

const std::set<std::string, std::less<>> kObjectKeys = {
    "name",     "tag",   "layer",      "active",   "persistent", "position",
    "rotation", "scale", "components", "children", "template"};
const std::set<std::string, std::less<>> kComponentKeys = {"type", "enabled", "fields"};

}  // namespace

// Serves one build: NewScope, then BuildNode for each top object, then Finish. After a BuildError,
// Abort takes the place of the remaining steps and undoes the objects created so far.
class SceneBuilder {
public:
    SceneBuilder(Engine& engine, Scenes& scenes, std::string source, std::string sceneName)
        : engine_(engine),
          scenes_(scenes),
          source_(std::move(source)),
          sceneName_(std::move(sceneName)) {}

    // Scopes are allocated one by one so that their addresses hold while the vector grows: field
    // readers are given a pointer to them.
    Scope& NewScope(bool isTemplate) {
        scopes_.push_back(std::make_unique<Scope>(isTemplate));
        return *scopes_.back();
    }

    // Creates one object, then its components, then its children by recursion. `where` grows on
    // the way down for use in error messages, while `scope` and `depth` change only where a
    // template is entered.
    SceneObject& BuildNode(const Json& node, Transform* parent, const std::string& where,
                           Scope& scope, int depth) {
        if (!node.is_object()) throw BuildError(where + ": expected an object");
        // level_ counts the BuildNode calls now open, so 256 nested objects pass and the next is
        // refused. A template instance takes two levels, its own node and the template's root. The
        // message keeps only the part before the first slash, as the full path would be very long.
        if (level_ >= kMaxObjectNesting)
            throw BuildError(where.substr(0, where.find('/')) + ": objects nest deeper than " +
                             std::to_string(kMaxObjectNesting) + " levels");
        struct Level {
            int& level;
            explicit Level(int& l) : level(l) { ++level; }
            ~Level() { --level; }
        } levelHere(level_);
        for (auto& [key, value] : node.items())
            if (!kObjectKeys.count(key)) throw BuildError(where + ": unknown key '" + key + "'");

        if (node.contains("template"))
            return BuildTemplateInstance(node, parent, where, scope, depth);

        SceneObject& obj =
            engine_.CreateObject(GetOr<std::string>(node, "name", "GameObject", where));
        obj.suspended_ = true;
        obj.sceneName_ = sceneName_;
        // Recorded before any further key is read, so that Abort finds the object if the next step
        // throws. Parents come before their children in this list, which gives Finish its tree
        // order.
        built_.push_back(&obj);
        if (!parent) scope.roots.push_back(&obj);
        ApplyObjectKeys(node, obj, parent, where);

        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) throw BuildError(where + ": 'components' must be a list");
            for (size_t i = 0; i < it->size(); ++i)
                BuildComponent((*it)[i], obj, where + " components[" + std::to_string(i) + "]",
                               scope);
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) throw BuildError(where + ": 'children' must be a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& child = (*it)[i];
                std::string childWhere = where + "/children[" + std::to_string(i) + "]";
                if (child.is_object() && child.contains("name") && child["name"].is_string())
                    childWhere += " '" + child["name"].get<std::string>() + "'";
                BuildNode(child, &obj.transform(), childWhere, scope, depth);
            }
        }
        return obj;
    }

    // Empties the queue at the end, so the second call made by Finish does nothing when
    // BuildSceneAs has resolved already.
    void ResolveReferences() {
        for (auto& [where, resolve] : pendingRefs_) {
            try {
                resolve();
            } catch (const FieldError& e) {
                throw BuildError(where + ": " + e.what());
            }
        }
        pendingRefs_.clear();
    }

    void Finish() {
        Engine::HookScope hooks(engine_);
        ResolveReferences();
        for (SceneObject* o : built_) o->suspended_ = false;
        // Awake and OnEnable in tree order, once the whole file is built and linked.
        const std::vector<SceneObject*> objects = built_;
        for (SceneObject* o : objects) {
            // Asked again for each object, as an earlier hook may have destroyed it or switched it
            // off.
            if (o->destroyed() || !o->activeInHierarchy()) continue;
            // Goes by index and rereads the size, since a hook may add components to this object
            // and move the vector's storage.
            for (size_t i = 0; i < o->components_.size(); ++i)
                engine_.ActivateComponent(*o->components_[i]);
        }
    }

    void Abort() {
        // Destroying a top object takes its subtree with it and may free it at once, so pick
        // the tops first and touch nothing built afterwards.
        const std::set<SceneObject*> all(built_.begin(), built_.end());
        std::vector<SceneObject*> tops;
        for (SceneObject* o : built_) {
            // A top has no parent or one from outside this build, such as the parent passed to
            // Instantiate. A child whose keys failed before it was attached has no parent yet and
            // counts as a top too.
            Transform* parent = o->transform().parent();
            if (!parent || !all.count(&parent->gameObject())) tops.push_back(o);
        }
        built_.clear();
        Engine::HookScope hooks(engine_);
        for (SceneObject* o : tops) engine_.DestroyImmediate(o);
    }

    const std::vector<SceneObject*>& built() const { return built_; }
    std::string Describe(const std::string& message) const { return source_ + ": " + message; }

private:
    // A missing key gives the fallback, while a present key of the wrong type is an error and does
    // not fall back.
    template <class T>
    static T GetOr(const Json& node, const char* key, T fallback, const std::string& where) {
        auto it = node.find(key);
        if (it == node.end()) return fallback;
        try {
            return it->get<T>();
        } catch (const Json::exception& e) {
            throw BuildError(where + ": '" + key + "': " + Strip(e.what()));
        }
    }
    static std::string Strip(const std::string& what) {
        auto p = what.find("] ");
        return p == std::string::npos ? what : what.substr(p + 2);
    }

    // Touches only what the node mentions. That lets a template instance run it a second time on
    // the same object: a scale written in the template stays unless the instance gives its own.
    void ApplyObjectKeys(const Json& node, SceneObject& obj, Transform* parent,
                         const std::string& where) {
        if (node.contains("name")) obj.SetName(GetOr<std::string>(node, "name", obj.name(), where));
        if (node.contains("tag")) obj.SetTag(GetOr<std::string>(node, "tag", "Untagged", where));
        if (auto it = node.find("layer"); it != node.end()) {
            // Starts out of range, so a value that is neither text nor an integer, such as 2.5,
            // ends in the same error as 32.
            int layer = -1;
            if (it->is_string())
                layer = engine_.layers().NameToLayer(it->get<std::string>());
            else if (it->is_number_integer())
                layer = it->get<int>();
            if (layer < 0 || layer > 31)
                throw BuildError(where + ": 'layer': unknown layer " + DumpJsonText(*it));
            obj.SetLayer(layer);
        }
        if (node.contains("persistent"))
            obj.SetPersistent(GetOr<bool>(node, "persistent", false, where));
        if (node.contains("active")) obj.SetActive(GetOr<bool>(node, "active", true, where));
        // Attached before the pose is written, because the values below are local to the parent.
        if (parent) obj.transform().SetParent(parent, false);
        Transform& t = obj.transform();
        if (node.contains("position"))
            t.SetLocalPosition(GetOr<Vector3>(node, "position", Vector3::zero(), where));
        if (node.contains("rotation"))
            t.SetLocalRotation(
                Quaternion::Euler(GetOr<Vector3>(node, "rotation", Vector3::zero(), where)));
        if (node.contains("scale"))
            t.SetLocalScale(GetOr<Vector3>(node, "scale", Vector3::one(), where));
    }

    void BuildComponent(const Json& node, SceneObject& obj, const std::string& where,
                        Scope& scope) {
        if (!node.is_object()) throw BuildError(where + ": expected an object");
        for (auto& [key, value] : node.items())
            if (!kComponentKeys.count(key)) throw BuildError(where + ": unknown key '" + key + "'");
        const std::string type = GetOr<std::string>(node, "type", "", where);
        if (type.empty()) throw BuildError(where + ": missing 'type'");
        std::unique_ptr<Component> component = ComponentRegistry::Create(type);
        if (!component) throw BuildError(where + ": unknown component type '" + type + "'");
        const std::string at = where + " (" + type + ")";
        component->enabled_ = GetOr<bool>(node, "enabled", true, at);
        Component* raw = obj.AddComponent(std::move(component));
        if (auto it = node.find("fields"); it != node.end()) {
            if (!it->is_object()) throw BuildError(at + ": 'fields' must be an object");
            FieldVisitor reader(*it, &scope);
            try {
                raw->VisitFields(reader);
            } catch (const FieldError& e) {
                throw BuildError(at + ": " + e.what());
            }
            for (const std::string& unknown : reader.UnknownKeys())
                throw BuildError(at + ": unknown field '" + unknown + "'");
            // Kept with their place in the file, since they run after the whole tree is built and
            // their errors must still point here. A field may thus name an object that comes later
            // in the file.
            for (auto& resolve : reader.TakePending())
                pendingRefs_.emplace_back(at, std::move(resolve));
        }
    }

    SceneObject& BuildTemplateInstance(const Json& node, Transform* parent,
                                       const std::string& where, Scope& outer, int depth) {
        if (depth >= kMaxTemplateDepth)
            throw BuildError(where + ": templates nest too deeply (a cycle?)");
        const std::string name = GetOr<std::string>(node, "template", "", where);
        std::string error;
        const Json* json = scenes_.TemplateJson(name, &error);
        if (!json) throw BuildError(where + ": " + error);
        if (node.contains("components") || node.contains("children"))
            throw BuildError(where + ": a template instance takes no components or children");
        const Json& root = (*json)["objects"][0];
        // Each instance gets its own scope, so two copies of one template resolve equal paths to
        // their own objects.
        Scope& inner = NewScope(true);
        // The null parent makes BuildNode enter the object as the root of the inner scope;
        // ApplyObjectKeys attaches it to the real parent afterwards.
        SceneObject& obj = BuildNode(root, nullptr, where + " <" + name + ">", inner, depth + 1);
        // Paths of an outer scene can reach it too, by the name the instance gives it below, since
        // Resolve compares names when it runs.
        if (!parent) outer.roots.push_back(&obj);
        ApplyObjectKeys(node, obj, parent, where);
        return obj;
    }

    Engine& engine_;
    Scenes& scenes_;
    std::string source_;
    std::string sceneName_;
    std::vector<SceneObject*> built_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::pair<std::string, std::function<void()>>> pendingRefs_;
    int level_ = 0;  // objects being built, one inside the other
};

namespace {

// Returns an empty string for a well-formed file. Checks only the outer shape; BuildNode checks
// the objects. An empty list is a valid scene but not a valid template.
std::string ValidateFile(const Json& file, bool isTemplate) {
    if (!file.is_object()) return "expected an object with an 'objects' list";
    for (auto& [key, value] : file.items())
        if (key != "objects") return "unknown key '" + key + "'";
    auto it = file.find("objects");
    if (it == file.end() || !it->is_array()) return "missing the 'objects' list";
    if (isTemplate && it->size() != 1) return "a template has exactly one root object";
    return {};
}

}  // namespace

// Makes a new SceneLoad for each request, so a handle from an earlier LoadAsync that was not
// applied yet stays at isDone false.
void Scenes::Load(std::string name) {
    pending_ = std::make_shared<SceneLoad>();
    pending_->name = std::move(name);
}

std::shared_ptr<SceneLoad> Scenes::LoadAsync(std::string name) {
    Load(std::move(name));
    return pending_;
}

bool Scenes::SceneExists(std::string_view name) const {
    return engine_.assets().Exists("scenes/" + std::string(name) + ".json");
}

bool Scenes::TemplateExists(std::string_view name) const {
    return engine_.assets().Exists("templates/" + std::string(name) + ".json");
}

void Scenes::ApplyPending() {
    if (!pending_) return;
    // Taken out first, so a Load called from a hook during LoadNow stands as a new request for a
    // later call.
    std::shared_ptr<SceneLoad> load = std::move(pending_);
    pending_.reset();
    std::string error;
    const bool ok = LoadNow(load->name, &error);
    if (!ok) Log::Error(error);
    load->failed = !ok;
    load->progress = 1.0f;
    load->isDone = true;
    load->completed.Raise();
}

bool Scenes::LoadNow(const std::string& name, std::string* error) {
    const std::string rel = "scenes/" + name + ".json";
    std::string readError;
    std::optional<Json> json = engine_.assets().ReadJson(rel, &readError);
    if (!json) {
        if (error) *error = "Scene '" + name + "' could not be loaded: " + readError;
        return false;
    }
    if (!BuildSceneAs(*json, rel, name, error)) return false;
    return true;
}

bool Scenes::BuildScene(const Json& scene, const std::string& source, std::string* error) {
    return BuildSceneAs(scene, source, source, error);
}

bool Scenes::BuildSceneAs(const Json& scene, const std::string& source, const std::string& name,
                          std::string* error) {
    if (std::string problem = ValidateFile(scene, false); !problem.empty()) {
        if (error) *error = source + ": " + problem;
        return false;
    }
    // Everything of the old scene that does not persist goes, but only once the new one
    // built without error: a broken file leaves the world as it was.
    std::vector<SceneObject*> old;
    // Gathered before the build, so no new object is among them. Roots are enough, since their
    // subtrees go with them; the persistent flag is read on the roots alone.
    for (auto& o : engine_.objects_)
        if (!o->destroyed() && !o->transform().parent() && !o->persistent()) old.push_back(o.get());

    SceneBuilder builder(engine_, *this, source, name);
    Scope& scope = builder.NewScope(false);
    const Json& objects = scene["objects"];
    try {
        for (size_t i = 0; i < objects.size(); ++i) {
            std::string where = "objects[" + std::to_string(i) + "]";
            if (objects[i].is_object() && objects[i].contains("name") &&
                objects[i]["name"].is_string())
                where += " '" + objects[i]["name"].get<std::string>() + "'";
            builder.BuildNode(objects[i], nullptr, where, scope, 0);
        }
        // Resolved ahead of Finish so that a reference that fails throws here, while the old scene
        // still stands.
        builder.ResolveReferences();
        {
            // Destroy hooks may take other old roots along; keep them allocated until done.
            Engine::HookScope hooks(engine_);
            for (SceneObject* o : old)
                if (!o->destroyed()) engine_.DestroyImmediate(o);
        }
        // Set between the two sets of hooks: those of the old objects still read the old name,
        // Awake and OnEnable of the new ones the new name.
        activeScene_ = name;
        builder.Finish();
    } catch (const BuildError& e) {
        builder.Abort();
        engine_.ReleaseDead();
        if (error) *error = builder.Describe(e.what());
        return false;
    }
    engine_.ReleaseDead();
    engine_.ForEachSystem([&](EngineSystem& s) { s.SceneLoaded(name); });
    return true;
}

// Returns a pointer into the cache, or null on failure. Only files that passed the check are
// cached, so a failed one is read again next time, while a good one is not reread.
const Json* Scenes::TemplateJson(std::string_view name, std::string* error) {
    auto it = templateCache_.find(std::string(name));
    if (it != templateCache_.end()) return &it->second;
    const std::string rel = "templates/" + std::string(name) + ".json";
    std::optional<Json> json = engine_.assets().ReadJson(rel, error);
    if (!json) {
        if (error) *error = "template '" + std::string(name) + "': " + *error;
        return nullptr;
    }
    if (std::string problem = ValidateFile(*json, true); !problem.empty()) {
        if (error) *error = rel + ": " + problem;
        return nullptr;
    }
    // unordered_map keeps its elements in place on insertion, so a template being built stays
    // valid while the templates nested in it are added.
    return &templateCache_.emplace(std::string(name), std::move(*json)).first->second;
}

SceneObject* Scenes::BuildTemplate(const Json& root, const std::string& source, Transform* parent,
                                   std::string* error) {
    return BuildTemplateAt(root, source, parent, std::nullopt, error);
}

SceneObject* Scenes::BuildTemplateAt(const Json& root, const std::string& source, Transform* parent,
                                     const std::optional<std::pair<Vector3, Quaternion>>& pose,
                                     std::string* error) {
    SceneBuilder builder(engine_, *this, source, activeScene_);
    Scope& scope = builder.NewScope(true);
    try {
        // Built without the parent so that it becomes the scope's root; it is attached before the
        // pose is set and the hooks run.
        SceneObject& obj = builder.BuildNode(root, nullptr, "root", scope, 0);
        if (parent) obj.transform().SetParent(parent, false);
        // The pose is set before hooks run, so Awake already sees where the object stands.
        if (pose) obj.transform().SetPositionAndRotation(pose->first, pose->second);
        builder.Finish();
        return &obj;
    } catch (const BuildError& e) {
        builder.Abort();
        if (error) *error = builder.Describe(e.what());
        return nullptr;
    }
}

SceneObject* Scenes::InstantiateAt(std::string_view templateName, Transform* parent,
                                   const std::optional<std::pair<Vector3, Quaternion>>& pose) {
    std::string error;
    SceneObject* obj = nullptr;
    if (const Json* json = TemplateJson(templateName, &error))
        obj = BuildTemplateAt((*json)["objects"][0],
                              "templates/" + std::string(templateName) + ".json", parent, pose,
                              &error);
    // Covers both failures, of reading and of building, as each leaves its reason in `error`.
    if (!obj) Log::Error("Instantiate failed: " + error);
    return obj;
}

SceneObject* Scenes::Instantiate(std::string_view templateName, Transform* parent) {
    return InstantiateAt(templateName, parent, std::nullopt);
}

SceneObject* Scenes::Instantiate(std::string_view templateName, const Vector3& position,
                                 const Quaternion& rotation, Transform* parent) {
    return InstantiateAt(templateName, parent, std::make_pair(position, rotation));
}

}  // namespace engine
