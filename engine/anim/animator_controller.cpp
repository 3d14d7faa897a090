/*
 * Turns a controller's JSON document into an immutable AnimatorController, checking every field on
 * the way, and answers lookups by name or hash on the result. Loading reads the file, then a
 * reader fills a new controller from the top down: parameters first, then their sorted hash table,
 * then layers with their states and transitions. That order matters, because speed parameters and
 * conditions are turned into parameter indexes, and transitions into state indexes, while they are
 * read. The first problem throws an error carrying the field's path; FromJson catches it, drops
 * the half-filled controller and returns null with a one-line message.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "engine/core/assets.h"
#include "engine/core/text/number_text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Bounds of a state's clip: a length of a millisecond or a speed of a thousand is far
// beyond any real clip, and past them one frame runs the normalised time off by powers of
// ten.
constexpr float kShortestStateLength = 0.001f;
constexpr float kFastestStateSpeed = 1000.0f;

// Not derived from std::exception, so only a handler naming this type catches it; FromJson has
// that handler. An empty path stands for the document root.
struct ReadError {
    std::string path;
    std::string message;
};

// With an empty path the key stands alone, so root fields read "layers" and not ".layers";
// "layers[0]" and "name" give "layers[0].name".
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}
// Counts from 0, as the JSON list does: "states" and 2 give "states[2]", the third entry.
std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Because this never returns, callers may use a value straight after the check that guards it,
// with no else branch.
[[noreturn]] void Fail(std::string path, std::string message) {
    throw ReadError{std::move(path), std::move(message)};
}

void RequireObject(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
}

// Makes a misspelt optional field an error; otherwise its fallback would be used with no notice.
// Call RequireObject first, since items() on a list yields its positions as keys. A new field must
// be added to the caller's list as well as read.
void CheckKeys(const Json& j, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
    for (auto& [key, value] : j.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            Fail(Join(path, key), "unknown field");
}

// The pointer refers into j and lasts only as long as the document does. A field written as null
// is still found, so it fails the type checks of the readers below and does not count as left out.
const Json* Find(const Json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// "required" asks only that the field is there: an empty string passes, so callers that need text
// test for it themselves. The fallback is used only for a missing field, never for one of the
// wrong type.
std::string ReadString(const Json& j, std::string_view key, const std::string& path, bool required,
                       std::string fallback = {}) {
    const Json* v = Find(j, key);
    if (!v) {
        if (required) Fail(Join(path, key), "missing");
        return fallback;
    }
    if (!v->is_string()) Fail(Join(path, key), "expected a string");
    return v->get<std::string>();
}

// Whole numbers are accepted too. The finite test comes after the conversion to float, so a number
// that fits a double but not a float, such as 1e39, is refused as well.
float ReadFloat(const Json& j, std::string_view key, const std::string& path, float fallback) {
    const Json* v = Find(j, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(Join(path, key), "expected a number");
    const float f = v->get<float>();
    if (!std::isfinite(f)) Fail(Join(path, key), "expected a finite number");
    return f;
}

bool ReadBool(const Json& j, std::string_view key, const std::string& path, bool fallback) {
    const Json* v = Find(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(Join(path, key), "expected true or false");
    return v->get<bool>();
}

// A missing list reads the same as an empty one. The empty list is static because the function
// returns a reference, which must outlive the call.
const Json& ReadArray(const Json& j, std::string_view key, const std::string& path) {
    static const Json empty = Json::array();
    const Json* v = Find(j, key);
    if (!v) return empty;
    if (!v->is_array()) Fail(Join(path, key), "expected a list");
    return *v;
}

// The curve parser knows nothing of where the curve sits in the document, so its message is paired
// with the field's path here.
AnimationCurve ReadCurve(const Json& j, const std::string& path) {
    std::string what;
    auto curve = ParseAnimationCurve(j, &what);
    if (!curve) Fail(path, what);
    return std::move(*curve);
}

}  // namespace

// Reads one controller document; every failure throws ReadError with the field's path.
class AnimatorControllerReader {
public:
    // Keeps a reference, so the controller must outlive the reader. After a throw that controller
    // is partly filled and must be discarded.
    explicit AnimatorControllerReader(AnimatorController& c) : c_(c) {}

    // Parameters are read before layers whatever their order in the file, since JSON fields are
    // fetched by key.
    void Read(const Json& root) {
        RequireObject(root, "");
        CheckKeys(root, "", {"parameters", "layers"});
        const Json& params = ReadArray(root, "parameters", "");
        for (size_t i = 0; i < params.size(); ++i) ReadParameter(params[i], Index("parameters", i));
        // Must come after the last parameter and before the first layer: RequireParameter searches
        // this table, and without it every parameter named in a layer would be reported as
        // missing.
        BuildParameterLookup();

        const Json& layers = ReadArray(root, "layers", "");
        if (layers.empty()) Fail("layers", "a controller needs at least one layer");
        std::set<std::string> names;
        for (size_t i = 0; i < layers.size(); ++i) {
            const std::string path = Index("layers", i);
            ReadLayer(layers[i], path, i);
            // The set refuses a name it already holds, so the error points at the later of two
            // layers with the same name.
            if (!names.insert(c_.layers_.back().name).second)
                Fail(Join(path, "name"),
                     "another layer has the name '" + c_.layers_.back().name + "'");
        }
    }

private:
    // Builds the parameter apart and appends it only once all checks pass. Its position in the
    // list is the index that states and conditions store, so the list keeps the file's order.
    void ReadParameter(const Json& j, const std::string& path) {
        RequireObject(j, path);
        CheckKeys(j, path, {"name", "type", "default"});
        AnimatorParameter p;
        p.name = ReadString(j, "name", path, true);
        if (p.name.empty()) Fail(Join(path, "name"), "must not be empty");
        p.hash = NameHash(p.name);
        const std::string type = ReadString(j, "type", path, true);
        if (type == "Float")
            p.type = AnimatorParameterType::Float;
        else if (type == "Int")
            p.type = AnimatorParameterType::Int;
        else if (type == "Bool")
            p.type = AnimatorParameterType::Bool;
        else if (type == "Trigger")
            p.type = AnimatorParameterType::Trigger;
        else
            Fail(Join(path, "type"), "expected \"Float\", \"Int\", \"Bool\" or \"Trigger\"");
        // The pointer shows that a default was written; the Float and Bool cases fetch the field
        // again by key to get the type checks of the shared readers.
        if (const Json* d = Find(j, "default")) {
            const std::string where = Join(path, "default");
            switch (p.type) {
                case AnimatorParameterType::Float:
                    p.defaultFloat = ReadFloat(j, "default", path, 0.0f);
                    break;
                case AnimatorParameterType::Int:
                    // Goes by how the number is written: 3 is accepted, 3.0 is not.
                    if (!d->is_number_integer()) Fail(where, "expected a whole number");
                    p.defaultInt = d->get<int>();
                    break;
                case AnimatorParameterType::Bool:
                    p.defaultBool = ReadBool(j, "default", path, false);
                    break;
                case AnimatorParameterType::Trigger:
                    Fail(where, "a trigger has no default: it starts unset");
            }
        }
        // Parameters are looked up by hash at run time, so two names sharing one hash could not be
        // told apart. Refusing that here means each hash leads to a single parameter. The name is
        // compared first to give a plain repeat the clearer message.
        for (const AnimatorParameter& other : c_.parameters_) {
            if (other.name == p.name)
                Fail(Join(path, "name"), "another parameter has the name '" + p.name + "'");
            if (other.hash == p.hash)
                Fail(Join(path, "name"),
                     "'" + p.name + "' has the same hash as '" + other.name + "'");
        }
        c_.parameters_.push_back(std::move(p));
    }

    // Pairs each hash with its parameter's index and sorts the pairs for the binary search in
    // FindParameter. The parameters themselves stay where they are, so indexes remain valid.
    void BuildParameterLookup() {
        for (size_t i = 0; i < c_.parameters_.size(); ++i)
            c_.parameterByHash_.emplace_back(c_.parameters_[i].hash, static_cast<int>(i));
        std::sort(c_.parameterByHash_.begin(), c_.parameterByHash_.end());
    }

    // Works in two passes over the states, names and then contents. The default state and the
    // any-state transitions follow, since they too are resolved by state name.
    void ReadLayer(const Json& j, const std::string& path, size_t index) {
        RequireObject(j, path);
        CheckKeys(j, path,
                  {"name", "weight", "ikPass", "defaultState", "states", "anyStateTransitions"});
        // This reference holds only while no further layer is added; nothing called below adds
        // one.
        AnimatorLayer& layer = c_.layers_.emplace_back();
        layer.name = ReadString(j, "name", path, true);
        // Without a written weight the first layer gets 1 and every later one 0, so an added layer
        // has to be given weight in the file or by a later call.
        layer.defaultWeight = ReadFloat(j, "weight", path, index == 0 ? 1.0f : 0.0f);
        layer.ikPass = ReadBool(j, "ikPass", path, false);

        const Json& states = ReadArray(j, "states", path);
        if (states.empty()) Fail(Join(path, "states"), "a layer needs at least one state");
        // Names first, so transitions may point at states listed after them.
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string sp = Index(Join(path, "states"), i);
            RequireObject(states[i], sp);
            // Used only within this turn of the loop: adding the next state may move the whole
            // list.
            AnimatorState& s = layer.states.emplace_back();
            s.name = ReadString(states[i], "name", sp, true);
            if (s.name.empty()) Fail(Join(sp, "name"), "must not be empty");
            s.nameHash = NameHash(s.name);
            // The layer name is part of this hash, so "Run" in layer "Base" can also be found as
            // "Base.Run".
            s.fullPathHash = NameHash(layer.name + "." + s.name);
            // The bound leaves out the state just added, which would match itself: with three
            // states in the list, k takes 0 and 1.
            for (size_t k = 0; k + 1 < layer.states.size(); ++k)
                if (layer.states[k].name == s.name)
                    Fail(Join(sp, "name"), "another state of layer '" + layer.name +
                                               "' has the name '" + s.name + "'");
        }
        // By now the list of states has its full size, so the references handed to ReadState stay
        // valid while it fills them in.
        for (size_t i = 0; i < states.size(); ++i)
            ReadState(states[i], Index(Join(path, "states"), i), layer, layer.states[i]);

        // A missing or empty name leaves the layer's initial defaultState untouched.
        const std::string def = ReadString(j, "defaultState", path, false);
        if (!def.empty()) {
            layer.defaultState = FindByName(layer, def);
            if (layer.defaultState < 0)
                Fail(Join(path, "defaultState"),
                     "no state named '" + def + "' in layer '" + layer.name + "'");
        }
        const Json& any = ReadArray(j, "anyStateTransitions", path);
        for (size_t i = 0; i < any.size(); ++i)
            layer.anyStateTransitions.push_back(
                ReadTransition(any[i], Index(Join(path, "anyStateTransitions"), i), layer, true));
    }

    // Compares the bare state name only. A "to" or "defaultState" written as "Layer.State" does
    // not match a state named "State", unlike FindState, which takes both forms by hash.
    static int FindByName(const AnimatorLayer& layer, const std::string& name) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Expects j to have been checked as an object and s.name to be set, both done by ReadLayer's
    // first pass. s is an element of layer.states, and states after it hold only their names and
    // hashes at this point.
    void ReadState(const Json& j, const std::string& path, const AnimatorLayer& layer,
                   AnimatorState& s) {
        CheckKeys(j, path,
                  {"name", "tag", "length", "speed", "speedParameter", "loop", "behaviours",
                   "events", "rootMotion", "bones", "transitions"});
        s.tag = ReadString(j, "tag", path, false);
        s.tagHash = NameHash(s.tag);
        s.length = ReadFloat(j, "length", path, 1.0f);
        // The bound itself is accepted; zero and negative lengths are refused. A state that gives
        // no length gets one second.
        if (!(s.length >= kShortestStateLength))
            Fail(Join(path, "length"), "expected a positive number of seconds, at least " +
                                           NumberText::FormatFloat(kShortestStateLength) +
                                           ", in state '" + s.name + "'");
        s.speed = ReadFloat(j, "speed", path, 1.0f);
        // The bound is on the size of the speed, so negative values pass: -1000 is accepted,
        // -1000.5 is not.
        if (!(std::fabs(s.speed) <= kFastestStateSpeed))
            Fail(Join(path, "speed"),
                 "expected a speed from -" + NumberText::FormatFloat(kFastestStateSpeed) + " to " +
                     NumberText::FormatFloat(kFastestStateSpeed) + " in state '" + s.name + "'");
        s.loop = ReadBool(j, "loop", path, false);
        const std::string speedParam = ReadString(j, "speedParameter", path, false);
        if (!speedParam.empty()) {
            // The index is stored only after the name is resolved, and it is known to be in range
            // when the type is looked up with it.
            s.speedParameter = RequireParameter(speedParam, Join(path, "speedParameter"));
            if (c_.parameters_[static_cast<size_t>(s.speedParameter)].type !=
                AnimatorParameterType::Float)
                Fail(Join(path, "speedParameter"), "'" + speedParam + "' is not a Float parameter");
        }

        const Json& behaviours = ReadArray(j, "behaviours", path);
        for (size_t i = 0; i < behaviours.size(); ++i) {
            // The type test must stand first: get<std::string>() on another type throws the JSON
            // library's own exception, which FromJson does not catch.
            if (!behaviours[i].is_string() || behaviours[i].get<std::string>().empty())
                Fail(Index(Join(path, "behaviours"), i), "expected a hook name");
            s.behaviours.push_back(behaviours[i].get<std::string>());
            // Runs parallel to the names: entry i here is the hash of behaviours[i], so both lists
            // must grow together.
            s.behaviourHashes.push_back(NameHash(s.behaviours.back()));
        }

        const Json& events = ReadArray(j, "events", path);
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string ep = Index(Join(path, "events"), i);
            RequireObject(events[i], ep);
            CheckKeys(events[i], ep, {"name", "time"});
            AnimationEventKey e;
            e.name = ReadString(events[i], "name", ep, true);
            if (e.name.empty()) Fail(Join(ep, "name"), "must not be empty");
            // Checked apart because ReadFloat would quietly turn a missing time into 0, the start
            // of the clip.
            if (!Find(events[i], "time")) Fail(Join(ep, "time"), "missing");
            e.time = ReadFloat(events[i], "time", ep, 0.0f);
            if (e.time < 0.0f || e.time > 1.0f)
                Fail(Join(ep, "time"), "expected a normalised time in 0..1");
            s.events.push_back(std::move(e));
        }
        // Puts events in clip order while those at the same time keep their order in the file: a
        // at 0.5, b at 0.2 and c at 0.5 become b, a, c.
        std::stable_sort(
            s.events.begin(), s.events.end(),
            [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.time < b.time; });

        if (const Json* rm = Find(j, "rootMotion")) {
            const std::string rp = Join(path, "rootMotion");
            RequireObject(*rm, rp);
            CheckKeys(*rm, rp, {"x", "y", "z", "yaw"});
            // An axis left out keeps its default curve, so a file names only the axes that move.
            auto curve = [&](const char* key, AnimationCurve& out) {
                if (const Json* c = Find(*rm, key)) out = ReadCurve(*c, Join(rp, key));
            };
            curve("x", s.rootMotion.x);
            curve("y", s.rootMotion.y);
            curve("z", s.rootMotion.z);
            curve("yaw", s.rootMotion.yaw);
            // Taken from the curves and not from the presence of the "rootMotion" object, so it
            // must follow all four reads.
            s.hasRootMotion = s.rootMotion.HasPosition() || s.rootMotion.HasRotation();
        }

        const Json& bones = ReadArray(j, "bones", path);
        for (size_t i = 0; i < bones.size(); ++i) {
            const std::string bp = Index(Join(path, "bones"), i);
            RequireObject(bones[i], bp);
            CheckKeys(bones[i], bp, {"path", "x", "y", "z", "pitch", "yaw", "roll"});
            BoneCurves b;
            b.path = ReadString(bones[i], "path", bp, true);
            if (b.path.empty()) Fail(Join(bp, "path"), "must not be empty");
            // Compares the paths as text and runs before b is added, so each path has at most one
            // set of curves in a state.
            for (const BoneCurves& other : s.bones)
                if (other.path == b.path)
                    Fail(Join(bp, "path"), "the state already moves '" + b.path + "'");
            auto curve = [&](const char* key, AnimationCurve& out) {
                if (const Json* c = Find(bones[i], key)) out = ReadCurve(*c, Join(bp, key));
            };
            curve("x", b.x);
            curve("y", b.y);
            curve("z", b.z);
            curve("pitch", b.pitch);
            curve("yaw", b.yaw);
            curve("roll", b.roll);
            s.bones.push_back(std::move(b));
        }

        const Json& transitions = ReadArray(j, "transitions", path);
        for (size_t i = 0; i < transitions.size(); ++i)
            s.transitions.push_back(
                ReadTransition(transitions[i], Index(Join(path, "transitions"), i), layer, false));
    }

    // Returns an index into the parameter list. The name is compared after the hash lookup because
    // an unknown name may share its hash with a known one and would otherwise be bound to the
    // wrong parameter.
    int RequireParameter(const std::string& name, const std::string& path) {
        const int index = c_.FindParameter(NameHash(name));
        if (index < 0 || c_.parameters_[static_cast<size_t>(index)].name != name)
            Fail(path, "no parameter named '" + name + "'");
        return index;
    }

    // Expects the names of all the layer's states to be in place, since the destination becomes an
    // index at once. anyState decides only which fields are accepted.
    AnimatorTransition ReadTransition(const Json& j, const std::string& path,
                                      const AnimatorLayer& layer, bool anyState) {
        RequireObject(j, path);
        if (anyState)
            CheckKeys(j, path,
                      {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                       "offset", "canTransitionToSelf"});
        else
            CheckKeys(j, path,
                      {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                       "offset"});
        AnimatorTransition t;
        const std::string to = ReadString(j, "to", path, true);
        t.destination = FindByName(layer, to);
        if (t.destination < 0)
            Fail(Join(path, "to"), "no state named '" + to + "' in layer '" + layer.name + "'");
        // Writing an exit time is enough to switch it on: "exitTime": 0.8 alone gives true. An
        // explicit "hasExitTime" wins over that, and setting it to true without a time uses 1.
        t.hasExitTime = ReadBool(j, "hasExitTime", path, Find(j, "exitTime") != nullptr);
        t.exitTime = ReadFloat(j, "exitTime", path, 1.0f);
        // There is no upper limit, so values past 1, such as 2.5, are accepted.
        if (t.exitTime < 0.0f) Fail(Join(path, "exitTime"), "must not be negative");
        t.duration = ReadFloat(j, "duration", path, 0.0f);
        if (t.duration < 0.0f) Fail(Join(path, "duration"), "must not be negative");
        t.fixedDuration = ReadBool(j, "fixedDuration", path, true);
        t.offset = ReadFloat(j, "offset", path, 0.0f);
        // On a state's own transition the key was already refused above, so this read gives true
        // there.
        t.canTransitionToSelf = ReadBool(j, "canTransitionToSelf", path, true);

        const Json& conditions = ReadArray(j, "conditions", path);
        for (size_t i = 0; i < conditions.size(); ++i)
            t.conditions.push_back(
                ReadCondition(conditions[i], Index(Join(path, "conditions"), i)));
        // Also refuses an empty condition list combined with "hasExitTime": false, even when an
        // exit time is written.
        if (t.conditions.empty() && !t.hasExitTime)
            Fail(path, "a transition needs a condition or an exit time");
        return t;
    }

    // Checks the mode against the type of the parameter, so a mismatch fails at load and names the
    // parameter.
    AnimatorCondition ReadCondition(const Json& j, const std::string& path) {
        RequireObject(j, path);
        CheckKeys(j, path, {"parameter", "mode", "threshold"});
        AnimatorCondition c;
        const std::string name = ReadString(j, "parameter", path, true);
        c.parameter = RequireParameter(name, Join(path, "parameter"));
        const AnimatorParameterType type = c_.parameters_[static_cast<size_t>(c.parameter)].type;
        const std::string mode = ReadString(j, "mode", path, true);
        static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
            {"If", AnimatorConditionMode::If},
            {"IfNot", AnimatorConditionMode::IfNot},
            {"Greater", AnimatorConditionMode::Greater},
            {"Less", AnimatorConditionMode::Less},
            {"Equals", AnimatorConditionMode::Equals},
            {"NotEqual", AnimatorConditionMode::NotEqual}};
        auto it = std::find_if(std::begin(kModes), std::end(kModes),
                               [&](auto& m) { return mode == m.first; });
        if (it == std::end(kModes))
            Fail(Join(path, "mode"),
                 "expected \"If\", \"IfNot\", \"Greater\", \"Less\", \"Equals\" or \"NotEqual\"");
        c.mode = it->second;
        const bool boolean =
            c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
        const bool ordered =
            c.mode == AnimatorConditionMode::Greater || c.mode == AnimatorConditionMode::Less;
        // If and IfNot take Bool or Trigger, Greater and Less take Float or Int, and Equals and
        // NotEqual take Int alone. So Equals on a Float parameter is an error.
        const bool fits =
            boolean
                ? (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger)
            : ordered ? (type == AnimatorParameterType::Float || type == AnimatorParameterType::Int)
                      : type == AnimatorParameterType::Int;
        if (!fits)
            Fail(Join(path, "mode"), "'" + mode + "' does not apply to the " +
                                         AnimatorParameterTypeName(type) + " parameter '" + name +
                                         "'");
        const Json* threshold = Find(j, "threshold");
        // A threshold is refused where it would have no effect and demanded where the comparison
        // depends on it; it has no fallback.
        if (boolean && threshold)
            Fail(Join(path, "threshold"), "'" + mode + "' takes no threshold");
        if (!boolean && !threshold) Fail(Join(path, "threshold"), "missing");
        if (!boolean) {
            // Reading comes first so that text or an overlarge value gets the general message; the
            // second test then refuses 2.5, and also 2.0, for an Int parameter.
            c.threshold = ReadFloat(j, "threshold", path, 0.0f);
            if (type == AnimatorParameterType::Int && !threshold->is_number_integer())
                Fail(Join(path, "threshold"),
                     "expected a whole number for the Int parameter '" + name + "'");
        }
        return c;
    }

    AnimatorController& c_;
};

// Accepts the hash of the bare name or of "Layer.State". The first match in file order wins, and
// -1 means the layer has no such state.
int AnimatorLayer::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash)
            return static_cast<int>(i);
    return -1;
}

// Indexes start at 0, so the probe with -1 sorts just before any entry of that hash. With entries
// (5, 1) and (9, 0), hash 9 lands on (9, 0) and gives 0; hash 7 lands there too, but the hash
// differs and the result is -1.
int AnimatorController::FindParameter(int hash) const {
    auto it = std::lower_bound(parameterByHash_.begin(), parameterByHash_.end(),
                               std::make_pair(hash, -1));
    return it != parameterByHash_.end() && it->first == hash ? it->second : -1;
}

// The comparison is exact, including case, and an empty result is -1.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

// source only labels the message, as in "animators/hero.json: layers[0].name: missing"; for a root
// error the field part is left out. error may be null and is left untouched on success. Callers
// get the controller as const, so one instance can be shared without a holder changing it.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                       std::string name,
                                                                       std::string_view source,
                                                                       std::string* error) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name_ = std::move(name);
    try {
        AnimatorControllerReader(*controller).Read(json);
    } catch (const ReadError& e) {
        if (error)
            *error = std::string(source) + ": " + (e.path.empty() ? "" : e.path + ": ") + e.message;
        return nullptr;
    }
    return controller;
}

// name is given without folder or extension: "hero" reads "animators/hero.json". The result is
// null both when the file can't be read and when its content is refused, with the same error
// string passed to both steps. Nothing is cached here, so each call builds a new controller.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const Assets& assets,
                                                                   std::string_view name,
                                                                   std::string* error) {
    const std::string rel = "animators/" + std::string(name) + ".json";
    std::optional<Json> json = assets.ReadJson(rel, error);
    if (!json) return nullptr;
    return FromJson(*json, std::string(name), rel, error);
}

}  // namespace engine
