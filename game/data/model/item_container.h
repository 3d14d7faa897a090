#pragma once
// One item instance: a definition, its enchant level, its stack size and its unique id. Its
// text form is the item string (item_string.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/model/meta_item.h"

namespace engine {
class Random;
}

namespace tharnvale {

class MetaItemStorage;

class ItemContainer {
public:
    // A new instance with a fresh UID and no definition (the caller sets MetaItem).
    ItemContainer();
    // A new instance of item `id` with a fresh UID; MetaItem stays empty when no definition
    // has that id.
    ItemContainer(std::uint32_t id, const MetaItemStorage& items);
    // An instance read from stored text keeps the UID it was stored with.
    static ItemContainer WithUID(std::string uid);

    // The first eight hex digits of a new random GUID. No collision test is made.
    static std::string GenerateUID();
    static std::string GenerateUID(engine::Random& random);

    int Count = 1;
    std::shared_ptr<const MetaItemObject> MetaItem;
    int State = 0;
    std::string UID;

    // MetaID_State_Count_UID, e.g. "23121_0_14_0a1b2c3d".
    std::string Serialize() const;
    // The instance an item string describes; its definition is looked up in `items` and stays
    // empty for an id no definition has. A string that is not four fields of the right form
    // (an unsigned id, two integers, eight lowercase hex digits) gives nullopt and the reason.
    static std::optional<ItemContainer> Deserialize(std::string_view text,
                                                    const MetaItemStorage& items,
                                                    std::string* error = nullptr);

    // The definition's id, or, for an instance whose id named no definition, the id it was
    // made or read with, so that writing it back loses nothing.
    std::uint32_t MetaID() const { return MetaItem ? MetaItem->MetaID : unresolvedId_; }
    void SetUnresolvedId(std::uint32_t id) { unresolvedId_ = id; }

    bool operator==(const ItemContainer& o) const {
        return Count == o.Count && MetaID() == o.MetaID() && MetaItem == o.MetaItem &&
               State == o.State && UID == o.UID;
    }

private:
    struct NoUid {};
    explicit ItemContainer(NoUid) {}

    std::uint32_t unresolvedId_ = 0;
};

}  // namespace tharnvale
