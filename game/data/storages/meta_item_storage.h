#pragma once
// The item definitions of the game, looked up by item id.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/meta_item.h"

namespace tharnvale {

class MetaItemStorage {
public:
    std::vector<std::shared_ptr<const MetaItemObject>> Items;

    // The first definition with that id in storage order; empty when there is none.
    std::shared_ptr<const MetaItemObject> GetMetaItem(std::uint32_t id) const;
};

// Links each recipe's resources once every item is read.
void from_json(const Json& j, MetaItemStorage& storage);
void to_json(Json& j, const MetaItemStorage& storage);

}  // namespace tharnvale
