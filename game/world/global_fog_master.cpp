/*
 * Sets the scene's boss walls and gates to the current progress and routes numbered events to
 * them. PrepareFogs, reached through the hook set below, walks both lists and tells each living
 * wall and gate which state to take. Events take another path: the static entry points find the
 * master, pick the object by its index and call it. Both paths rest on current_, which Awake sets,
 * so until a master has awoken they find nothing to act on.
 */
#include "game/world/global_fog_master.h"

#include <algorithm>
#include <atomic>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/online/room_service_manager.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

namespace {

using engine::Log;

std::atomic<int> prepared{0};

// The constant exists for its initialiser, which registers the hook during static initialisation,
// before any scene object can ask for it.
const bool hookSet = [] {
    WorldEntry::SetPrepareFogs([] { GlobalFogMaster::PrepareFogs(); });
    return true;
}();

// Valid indices run from 0 to size - 1: with three walls, 2 is looked up while 3 and -1 give a
// warning and null. A slot whose object has been destroyed gets a warning of its own, so the log
// tells the two cases apart.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int index, const char* what) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        Log::Warning("GlobalFogMaster: no " + std::string(what) + " " + std::to_string(index) +
                     " (the scene has " + std::to_string(list.size()) + ")");
        return nullptr;
    }
    T* found = list[index].get();
    if (!found)
        Log::Warning("GlobalFogMaster: " + std::string(what) + " " + std::to_string(index) +
                     " is gone");
    return found;
}

GlobalFogMaster* Master(const char* call) {
    GlobalFogMaster* master = GlobalFogMaster::current();
    if (!master)
        Log::Warning(std::string("GlobalFogMaster.") + call + ": no fog master in the scene");
    return master;
}

}  // namespace

void GlobalFogMaster::Awake() {
    current_ = engine::Ref<GlobalFogMaster>(this);
}

GlobalFogMaster* GlobalFogMaster::current() {
    return current_.get();
}

int GlobalFogMaster::preparedCount() {
    return prepared.load();
}

void GlobalFogMaster::PrepareFogs() {
    // Counted before the master is looked up, so calls in a scene without one count too.
    ++prepared;
    GlobalFogMaster* master = Master("PrepareFogs");
    if (!master) return;
    using Op = PlayerEntityOperator;
    const bool guest = Op::IsJoined;
    const int progress = guest ? RoomServiceManager::HostProgress : Op::Progress;
    const std::vector<int>& beaten =
        guest ? RoomServiceManager::weKnowBossProgress : Op::weKnowBossProgress;
    std::string walls, opened;
    for (const auto& ref : master->objectGroup) {
        InteractiveBossFight* wall = ref.get();
        if (!wall) continue;
        // Walls are matched by their own GlobalIndex, while UsedGlobalBsFog and ReadyEventBF find
        // them by position. The two agree only as long as each wall's GlobalIndex equals its place
        // in objectGroup.
        const bool down =
            std::find(beaten.begin(), beaten.end(), wall->GlobalIndex) != beaten.end();
        if (down)
            wall->Down();
        else
            wall->Stand();
        walls += down ? 'd' : 's';
    }
    for (size_t i = 0; i < master->gates.size(); ++i) {
        InteractiveOpenGate* gate = master->gates[i].get();
        if (!gate) continue;
        // Overwrites whatever number the gate had, so an event carrying it finds the same gate
        // again. An empty slot still uses up its index.
        gate->GlobalIndex = static_cast<int>(i);
        // The content check keeps the thresholds parallel to the gates; a short list keeps the
        // gates it does not reach closed.
        const bool open =
            i < master->wansedGatesProgres.size() && progress >= master->wansedGatesProgres[i];
        // With thresholds {0, 2}, three gates and progress 1, the log shows "occ": 1 reaches 0, 1
        // does not reach 2, and the third gate has no threshold.
        gate->SetOpenByProgress(open);
        opened += open ? 'o' : 'c';
    }
    Log::Info("GlobalFogMaster.PrepareFogs: progress " + std::to_string(progress) + ", walls " +
              walls + ", gates " + opened);
}

void GlobalFogMaster::ActivateEvent(int globalIndex, const std::string& v) {
    // Names are compared by content. A name that is neither of the two is ignored without a log
    // line, unlike a bad index.
    if (v == InteractiveOpenGate::kEventName)
        UsedGlobalGateOpen(globalIndex);
    else if (v == InteractiveBossFight::kEventName)
        UsedGlobalBsFog(globalIndex);
}

void GlobalFogMaster::UsedGlobalGateOpen(int globalIndex) {
    if (GlobalFogMaster* master = Master("ActivateEvent"))
        if (InteractiveOpenGate* gate = At(master->gates, globalIndex, "gate")) gate->Activate();
}

void GlobalFogMaster::UsedGlobalBsFog(int globalIndex) {
    if (GlobalFogMaster* master = Master("ActivateEvent"))
        if (InteractiveBossFight* wall = At(master->objectGroup, globalIndex, "fog wall"))
            wall->Activate();
}

void GlobalFogMaster::ReadyEventBF(int index) {
    // The wall acts on this only while it waits for the host, so an early or repeated ready
    // changes nothing.
    if (GlobalFogMaster* master = Master("ReadyEventBF"))
        if (InteractiveBossFight* wall = At(master->objectGroup, index, "fog wall"))
            wall->EventAndEntityReady();
}

void GlobalFogMaster::VisitFields(engine::FieldVisitor& v) {
    v("objectGroup", objectGroup);
    v("gates", gates);
    v("wansedGatesProgres", wansedGatesProgres);
}

ENGINE_COMPONENT(GlobalFogMaster);

}  // namespace tharnvale
