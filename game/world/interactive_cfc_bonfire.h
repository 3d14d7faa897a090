#pragma once
// The sacrificial fire of the single arena: its prompt shows the items it asks for
// ("To sacrifice for teleportation", "Sacrifice"). The button compares, item by item in
// list order, what the inventory holds with the count asked and stops at the first
// shortfall; then it says "You do not have the necessary items" whatever it found. It takes
// no item, and its teleport key `tpId` is read by nothing: what a complete set brings about
// is not settled. Enter and exit follow the loot bag's rules (player's body only, no Out).

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class InteractiveCFCBonfire : public engine::Component {
public:
    static constexpr const char* kPreviewTitle = "To sacrifice for teleportation";
    static constexpr const char* kPreviewButton = "Sacrifice";
    static constexpr const char* kMissingItems = "You do not have the necessary items";

    std::vector<int> ids;
    std::vector<int> counts;
    std::vector<ItemContainer> loot;  // ids[i] x counts[i], built when the fire wakes
    std::string Guid;
    std::string nameIcon;
    std::string text;
    std::string atlas;
    engine::Vector3 offset;
    int tpId = 0;
    bool showed = false;
    engine::Event<> onInteractiveActived;

    void BeginExecuteInteractive();
    // The "Sacrifice" button. Returns how many items in order were found complete.
    int Picked();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace tharnvale
