#pragma once
// The scene's one master of boss fog walls and gates. It keeps them in step with the
// progress when a world scene is entered, and passes on the world events that come from the
// other peers of a room.
//
// PrepareFogs: the progress and the beaten bosses are the host's for a guest (the host's
// list is filled by nothing yet, so it reads as the placeholder 0 alone), else the
// character's own; each wall whose GlobalIndex is in the list stands down, each other one
// stands as before any fight; each gate takes its position as its GlobalIndex and stands
// open exactly when the progress reaches its threshold (greater or equal).
// ActivateEvent(index, "gate" | "bffog") and ReadyEventBF(index) address a gate or a wall by
// its position; an index outside the lists, like a call with no master, is logged and
// nothing happens (peers send them).
//
// `current` is the master of the loaded scene: the newest one made, and none once its scene
// is gone. Linking it sets the world entry's fog hook, so entering the open world or the
// single arena reaches PrepareFogs.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/world/interactive_boss_fight.h"
#include "game/world/interactive_open_gate.h"

namespace tharnvale {

class GlobalFogMaster : public engine::Component {
public:
    std::vector<engine::Ref<InteractiveBossFight>> objectGroup;
    std::vector<engine::Ref<InteractiveOpenGate>> gates;
    std::vector<int> wansedGatesProgres;

    // The scene's master; null when there is none.
    static GlobalFogMaster* current();

    static void PrepareFogs();
    static void ActivateEvent(int globalIndex, const std::string& v);
    static void ReadyEventBF(int index);
    static void UsedGlobalGateOpen(int globalIndex);
    static void UsedGlobalBsFog(int globalIndex);

    static int preparedCount();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    static inline engine::Ref<GlobalFogMaster> current_;
};

}  // namespace tharnvale
