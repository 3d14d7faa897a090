#pragma once
// The loot bag a fallen NPC leaves: a pooled object that holds the items kept from its
// drops under the NPC's id, which also keys its prompt. The player's body walking into its
// volume puts the prompt up (a second entry without an exit first takes it down); leaving
// takes it down. The prompt opens the loot preview ("Pick up items", "Pick up") after taking
// itself down; its button (Picked) puts every item into the inventory in list order with
// its enchant state and count, marks the new items on the heads-up display and gives the
// bag back to the pool. Closing the preview without picking up leaves the bag in the world
// without a prompt until the player walks out and in again.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class InteractiveLoot : public engine::Component {
public:
    static constexpr const char* kPreviewTitle = "Pick up items";
    static constexpr const char* kPreviewButton = "Pick up";

    std::vector<ItemContainer> loot;
    std::string Guid;
    std::string nameIcon;
    std::string text;
    std::string atlas;
    engine::Vector3 offset;
    bool showed = false;
    engine::Event<> onInteractiveActived;

    // Sets the bag's id and its items; nothing else.
    void SetItemContainers(std::string guid, std::vector<ItemContainer> items);
    void BeginExecuteInteractive();
    void Picked();

    const std::string& guid() const { return Guid; }

    void VisitFields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
};

// Makes each NPC death with kept items take a bag from the pool, fill it and put it 0.5
// above the NPC.
void InstallLootBags();

}  // namespace tharnvale
