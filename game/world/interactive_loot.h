#pragma once
// The loot bag a fallen NPC leaves: a pooled object that holds the items kept from its
// drops under the NPC's id (also the key of its prompt). Picking it up is the world objects'
// interaction; here it is placed and filled.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class InteractiveLoot : public engine::Component {
public:
    // Sets the bag's id and its items; nothing else.
    void SetItemContainers(std::string guid, std::vector<ItemContainer> loot);

    const std::string& guid() const { return guid_; }
    const std::vector<ItemContainer>& loot() const { return loot_; }

private:
    std::string guid_;
    std::vector<ItemContainer> loot_;
};

// Makes each NPC death with kept items take a bag from the pool, fill it and put it 0.5
// above the NPC.
void InstallLootBags();

}  // namespace tharnvale
