/*
 * Flattens a scene's JSON object tree into a list of components, then runs the checks that fit
 * each component's type and gathers what they find as problems. Collecting has to be complete
 * before any check starts, since a field may name an object that stands later in the scene. Fog
 * walls are remembered as they are checked and compared with the fog master in a second pass. A
 * failed check does not stop the run, so one call can report many problems.
 */
#include "game/world/world_content_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "game/camera_input/camera_follow_state.h"
#include "game/data/storages/indexed_storages.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/storages/world_storages.h"

namespace tharnvale {

namespace {

using Json = nlohmann::json;

// Read when a shrine's key is missing or not an integer; it is then looked up among the teleport
// points like any other key.
constexpr int kNoShrineKey = -199451;

// Component types that must carry a Guid prompt key. The key is unique across all these types
// together, so a trader and a gate cannot share one.
const std::set<std::string, std::less<>> kPromptKinds = {"InteractiveTrader",
                                                         "InteractiveTrainer",
                                                         "InteractiveBlackSmith",
                                                         "InteractiveGateKeeper",
                                                         "InteractiveDetermineForwardGK",
                                                         "InteractiveNexusGK",
                                                         "InteractiveShowUI",
                                                         "NPCSingleArena",
                                                         "InteractiveBossFight",
                                                         "InteractiveOpenGate",
                                                         "InteractiveCFCBonfire"};

// One component lifted out of the tree. The fields pointer borrows from the scene's JSON or from a
// shared empty object, so it is never null, but it must not outlive the scene.
struct Component {
    std::string path;     // the object's path from the scene's roots
    std::string pointer;  // JSON pointer of the component's fields
    std::string type;
    const Json* fields;
};

class Checker {
public:
    Checker(const std::string& scene, const GameData& data, const WorldCheckLimits& limits)
        : file_("scenes/" + scene + ".json"), data_(data), limits_(limits) {}

    // Depth first, a parent before its children. If "Arena" is at /objects/1, its first child
    // "Door" gets the path "Arena/Door", and the fields of that child's first component are at
    // /objects/1/children/0/components/0/fields. Entries that are not objects are skipped but
    // still counted in the index, which keeps the pointers true to the file.
    void Collect(const Json& objects, const std::string& parent, const std::string& pointer) {
        if (!objects.is_array()) return;
        for (size_t i = 0; i < objects.size(); ++i) {
            const Json& o = objects[i];
            if (!o.is_object()) continue;
            const std::string name = o.value("name", std::string());
            const std::string path = parent.empty() ? name : parent + "/" + name;
            const std::string at = pointer + "/" + std::to_string(i);
            paths_.insert(path);
            layers_[path] = o.value("layer", 0);
            if (auto c = o.find("components"); c != o.end() && c->is_array())
                for (size_t k = 0; k < c->size(); ++k) {
                    const Json& comp = (*c)[k];
                    // Static, so its address stays good after this call. A component without a
                    // fields object then reads as one with nothing set, and the checks need no
                    // null test.
                    static const Json kEmpty = Json::object();
                    const Json* fields = &kEmpty;
                    if (auto f = comp.find("fields"); f != comp.end() && f->is_object())
                        fields = &*f;
                    components_.push_back({path,
                                           at + "/components/" + std::to_string(k) + "/fields",
                                           comp.value("type", std::string()), fields});
                }
            if (auto ch = o.find("children"); ch != o.end()) Collect(*ch, path, at + "/children");
        }
    }

    // Call once, after Collect: the problems are moved out at the end.
    std::vector<ContentProblem> Run() {
        std::map<std::string, std::string> prompts;  // key -> object
        for (const Component& c : components_) {
            if (kPromptKinds.count(c.type)) {
                const std::string guid = Text(c, "Guid");
                // An empty key stays out of the map, or objects without one would count as repeats
                // of each other. As emplace leaves an existing entry alone, a third use of a key
                // is reported against the first object, just as the second was.
                if (guid.empty())
                    Problem(c, "Guid", "no prompt key");
                else if (auto [it, fresh] = prompts.emplace(guid, c.path); !fresh)
                    Problem(c, "Guid",
                            "prompt key '" + guid + "' repeats that of '" + it->second + "'");
            }
            if (c.type == "InteractiveTrader")
                for (const char* list : {"itemsForTradeWeapon", "itemsForTradeArmor",
                                         "itemsForTradeJewel", "itemsForTradeConsume"})
                    Items(c, list);
            if (c.type == "InteractiveTrainer") Spells(c, "spellIdsToLearn");
            // A single id, not a list. When it is missing it reads as 0, and item 0 is looked up.
            if (c.type == "InteractiveChecker") Item(c, "ids", Int(c, "ids", 0), "badge");
            if (c.type == "InteractiveCFCBonfire") {
                Items(c, "ids");
                // A missing list has size 0, so two missing lists agree, while 3 items with 2
                // counts are reported.
                if (Size(c, "ids") != Size(c, "counts"))
                    Problem(c, "counts", "the counts are not parallel to the items");
            }
            if (c.type == "InteractiveGateKeeper" || c.type == "InteractiveDetermineForwardGK")
                ShrineKey(c);
            if (c.type == "InteractiveShowUI") {
                // With a windowCount of 5 the identifiers 0 to 4 pass; with the default of 0 none
                // does.
                const int w = Int(c, "windowEnum", 0);
                if (w < 0 || w >= limits_.windowCount)
                    Problem(c, "windowEnum", "no window " + std::to_string(w));
            }
            if (c.type == "InteractiveBossFight") Wall(c);
            if (c.type == "InteractiveOpenGate") Gate(c);
            if (c.type == "SegmentChanger") Sections(c);
        }
        // After every wall, wherever the master stands in the scene.
        for (const Component& c : components_)
            if (c.type == "GlobalFogMaster") Master(c);
        // A plain return of a member would copy the whole list.
        return std::move(problems_);
    }

private:
    // The field may reach deeper than one name: "ids/2" points at a single entry of a list.
    void Problem(const Component& c, const std::string& field, const std::string& message) {
        problems_.push_back(
            {file_, c.pointer + "/" + field, "'" + c.path + "' (" + c.type + "): " + message});
    }
    // This reader and the two below treat a missing field and one of the wrong type alike, giving
    // an empty text, the fallback or size 0, so each check decides what absence means.
    static std::string Text(const Component& c, const char* field) {
        auto it = c.fields->find(field);
        return it != c.fields->end() && it->is_string() ? it->get<std::string>() : std::string();
    }
    static int Int(const Component& c, const char* field, int fallback) {
        auto it = c.fields->find(field);
        return it != c.fields->end() && it->is_number_integer() ? it->get<int>() : fallback;
    }
    static size_t Size(const Component& c, const char* field) {
        auto it = c.fields->find(field);
        return it != c.fields->end() && it->is_array() ? it->size() : 0;
    }
    // A path must match a collected one in full, from the scene's root. "." passes without a
    // lookup; an empty or missing path fails.
    bool Resolves(const Component& c, const char* field) const {
        const std::string path = Text(c, field);
        if (path == ".") return true;
        return !path.empty() && paths_.count(path);
    }
    void Need(const Component& c, const char* field, const char* what) {
        if (!Resolves(c, field)) Problem(c, field, std::string("lacks its ") + what);
    }
    // The negative test comes before the cast, which would turn -1 into 4294967295 and look that
    // up. Without an item storage every id is reported.
    void Item(const Component& c, const std::string& field, int id, const char* what) {
        const auto& items = data_.MetaItemStorage;
        if (id < 0 || !items || !items->GetMetaItem(static_cast<std::uint32_t>(id)))
            Problem(c, field, std::string("unknown ") + what + " id " + std::to_string(id));
    }
    // A missing list is accepted. An entry that is not an integer becomes -1, which Item rejects,
    // so it is still reported at its own place.
    void Items(const Component& c, const char* field) {
        auto it = c.fields->find(field);
        if (it == c.fields->end() || !it->is_array()) return;
        for (size_t i = 0; i < it->size(); ++i)
            Item(c, std::string(field) + "/" + std::to_string(i),
                 (*it)[i].is_number_integer() ? (*it)[i].get<int>() : -1, "item");
    }
    void Spells(const Component& c, const char* field) {
        auto it = c.fields->find(field);
        if (it == c.fields->end() || !it->is_array()) return;
        // A spell id is checked as a position in the storage: with 40 spells, 0 to 39 are known;
        // without a storage, none.
        const size_t known = data_.SpellsStorage ? data_.SpellsStorage->Spells.size() : 0;
        for (size_t i = 0; i < it->size(); ++i) {
            const int id = (*it)[i].is_number_integer() ? (*it)[i].get<int>() : -1;
            if (id < 0 || static_cast<size_t>(id) >= known)
                Problem(c, std::string(field) + "/" + std::to_string(i),
                        "unknown spell id " + std::to_string(id));
        }
    }
    // Without location data no key can be found, so the shrine is reported whatever its key.
    void ShrineKey(const Component& c) {
        const int key = Int(c, "key", kNoShrineKey);
        bool found = false;
        if (data_.SceneLocationData)
            for (const TeleportPointData& p : data_.SceneLocationData->TeleportPointData)
                found |= p.key == key;
        if (!found)
            Problem(c, "key", "no teleport point has the shrine key " + std::to_string(key));
    }
    void Wall(const Component& c) {
        const std::string boss = Text(c, "bossKey");
        if (!data_.NPCConstructor || !data_.NPCConstructor->Find(boss))
            Problem(c, "bossKey", "no NPC template '" + boss + "'");
        auto blocks = c.fields->find("blockExit");
        // Exactly two entries, each the path of a collected object. The flag also guards the layer
        // check below, which reads the entries as strings without testing them again.
        bool twoBlocks = blocks != c.fields->end() && blocks->is_array() && blocks->size() == 2;
        if (twoBlocks)
            for (const Json& b : *blocks)
                twoBlocks &= b.is_string() && paths_.count(b.get<std::string>());
        if (!twoBlocks) Problem(c, "blockExit", "lacks its two exit blockers");
        // Inside the fight the camera's boom must stop at the walls, or it looks at the
        // player from outside the arena through them.
        if (twoBlocks)
            for (const Json& b : *blocks) {
                // The range is tested first because shifting by a negative count, or by 32 or
                // more, is undefined. Layer 8, for example, passes when the mask has the bit 1 <<
                // 8 = 256.
                const int layer = layers_[b.get<std::string>()];
                if (layer < 0 || layer > 31 ||
                    !(CameraFollowState::collisionByteMask & (1 << layer)))
                    Problem(c, "blockExit",
                            "blocker '" + b.get<std::string>() + "' is on layer " +
                                std::to_string(layer) + ", which does not stop the camera");
            }
        Need(c, "trigCollider", "trigger");
        Need(c, "parent", "wall");
        // Recorded whatever the checks above found, so that Master does not also report a faulty
        // wall as absent.
        walls_[c.path] = {&c, Int(c, "GlobalIndex", 0)};
    }
    void Gate(const Component& c) {
        Need(c, "gateAnimation", "gate clip");
        Need(c, "cameraAnimation", "camera clip");
        Need(c, "cameraParent", "camera anchor");
        Need(c, "gatePAn", "closed form");
        Need(c, "gateStat", "open form");
    }
    // A wall's place in objectGroup is the GlobalIndex it must carry. A wall with GlobalIndex 2
    // that is listed first is reported on its own field, not on the master's. Entries that are not
    // strings are passed over but keep their place in the count.
    void Master(const Component& c) {
        auto group = c.fields->find("objectGroup");
        if (group != c.fields->end() && group->is_array())
            for (size_t i = 0; i < group->size(); ++i) {
                if (!(*group)[i].is_string()) continue;
                auto wall = walls_.find((*group)[i].get<std::string>());
                if (wall == walls_.end()) {
                    Problem(c, "objectGroup/" + std::to_string(i), "no fog wall there");
                    continue;
                }
                if (wall->second.second != static_cast<int>(i))
                    Problem(*wall->second.first, "GlobalIndex",
                            "GlobalIndex " + std::to_string(wall->second.second) +
                                " is not its position " + std::to_string(i) + " in the fog master");
            }
        if (Size(c, "gates") != Size(c, "wansedGatesProgres"))
            Problem(c, "wansedGatesProgres", "the thresholds are not parallel to the gates");
    }
    // Checks the callers this changer names against its number of sections: with 3 sections, 0 to
    // 2 pass. A problem is filed under the caller, and a caller named by two changers is checked
    // against each.
    void Sections(const Component& c) {
        const size_t sections = Size(c, "parentDisableGroup");
        auto callers = c.fields->find("callers");
        if (callers == c.fields->end() || !callers->is_array()) return;
        for (const Json& name : *callers) {
            if (!name.is_string()) continue;
            // An object can hold several components, so the type has to match as well as the path.
            for (const Component& caller : components_) {
                if (caller.path != name.get<std::string>() || caller.type != "SegmentCaller")
                    continue;
                for (const char* list : {"wantedSegmentIndex", "disableSegmentIndex"}) {
                    auto it = caller.fields->find(list);
                    if (it == caller.fields->end() || !it->is_array()) continue;
                    for (size_t i = 0; i < it->size(); ++i) {
                        const int s = (*it)[i].is_number_integer() ? (*it)[i].get<int>() : -1;
                        if (s < 0 || static_cast<size_t>(s) >= sections)
                            Problem(caller, std::string(list) + "/" + std::to_string(i),
                                    "no section " + std::to_string(s) + " in '" + c.path + "'");
                    }
                }
            }
        }
    }

    std::string file_;
    const GameData& data_;
    WorldCheckLimits limits_;
    std::set<std::string, std::less<>> paths_;
    std::map<std::string, int, std::less<>> layers_;
    // Must not grow once Run has started, as walls_ keeps pointers into it.
    std::vector<Component> components_;
    // By object path, the wall's component and its GlobalIndex; filled by Wall, read by Master.
    std::map<std::string, std::pair<const Component*, int>> walls_;
    std::vector<ContentProblem> problems_;
};

}  // namespace

std::vector<ContentProblem> CheckWorldObjects(const std::string& sceneName, const Json& scene,
                                              const GameData& data,
                                              const WorldCheckLimits& limits) {
    Checker checker(sceneName, data, limits);
    if (auto objects = scene.find("objects"); objects != scene.end())
        checker.Collect(*objects, "", "/objects");
    return checker.Run();
}

}  // namespace tharnvale
