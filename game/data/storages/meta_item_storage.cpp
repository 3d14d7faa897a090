/*
 * Finds item definitions by id and converts the whole list from and to JSON. Reading takes two
 * passes, because a recipe may name a resource that stands later in the list.
 */
#include "game/data/storages/meta_item_storage.h"

#include <utility>

namespace tharnvale {

std::shared_ptr<const MetaItemObject> MetaItemStorage::GetMetaItem(std::uint32_t id) const {
    // A linear scan that skips null entries; with duplicate ids the later ones are never returned.
    for (const auto& item : Items)
        if (item && item->MetaID == id) return item;
    return nullptr;
}

void from_json(const Json& j, MetaItemStorage& storage) {
    FieldReader reader(j);
    reader.Allow("Items");
    reader.Finish();
    // Held as mutable pointers because Items exposes the same objects as const, and linking still
    // has to write to the recipes.
    std::vector<std::shared_ptr<MetaItemObject>> items;
    if (j.contains("Items")) {
        const Json& list = j.at("Items");
        if (!list.is_array()) FailAt(list, "expected an array");
        for (const Json& entry : list) items.push_back(ReadMetaItem(entry));
    }
    MetaItemStorage read;
    for (const auto& item : items) read.Items.push_back(item);
    for (const auto& item : items) {
        auto* recipe = dynamic_cast<MetaRecepiesObject*>(item.get());
        if (!recipe) continue;
        recipe->MetaResourcesObjects.clear();
        // Pushes one pointer per id, null when the id is unknown or names another kind of item, so
        // both lists keep matching positions.
        for (std::uint32_t id : recipe->MetaResourcesObjectIds)
            recipe->MetaResourcesObjects.push_back(
                std::dynamic_pointer_cast<const MetaResourcesObject>(read.GetMetaItem(id)));
    }
    storage = std::move(read);
}

void to_json(Json& j, const MetaItemStorage& storage) {
    Json items = Json::array();
    for (const auto& item : storage.Items) {
        Json entry;
        if (item) WriteMetaItem(entry, *item);
        items.push_back(std::move(entry));
    }
    j = Json::object();
    j["Items"] = std::move(items);
}

}  // namespace tharnvale
