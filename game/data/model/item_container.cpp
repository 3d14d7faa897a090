/*
 * Creates item instances and their short ids. The public constructors draw a fresh UID, while
 * WithUID uses the private constructor that generates none.
 */
#include "game/data/model/item_container.h"

#include <utility>

#include "engine/core/text/guid.h"
#include "game/data/storages/meta_item_storage.h"

namespace tharnvale {
namespace {
constexpr size_t kUidLength = 8;
}

ItemContainer::ItemContainer() : UID(GenerateUID()) {}

// The id is kept even when a definition is found; MetaID() falls back on it only while MetaItem is
// empty.
ItemContainer::ItemContainer(std::uint32_t id, const MetaItemStorage& items)
    : MetaItem(items.GetMetaItem(id)), UID(GenerateUID()), unresolvedId_(id) {}

ItemContainer ItemContainer::WithUID(std::string uid) {
    ItemContainer item{NoUid{}};
    item.UID = std::move(uid);
    return item;
}

std::string ItemContainer::GenerateUID() {
    return engine::Guid::NewGuid().ToString().substr(0, kUidLength);
}

std::string ItemContainer::GenerateUID(engine::Random& random) {
    return engine::Guid::NewGuid(random).ToString().substr(0, kUidLength);
}

}  // namespace tharnvale
