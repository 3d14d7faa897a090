/*
 * Forwards both list readers to the enclosing namespace's functions of the same name, supplying
 * the item storage of the current EntityObjectsSystem. The log lines are written before parsing,
 * so a refused list leaves its trace as well.
 */
#include "game/data/strings/helper_extension_items.h"

#include "engine/core/log.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/strings/item_string.h"

namespace tharnvale {

auto HelperExtension::DeserializeItemContainers(const std::vector<std::string>& array,
                                                const std::vector<std::string>& slotsSort,
                                                std::string* error) -> std::optional<ItemList> {
    for (const std::string& slot : slotsSort) engine::Log::Warning(slot);
    // The qualified name selects the enclosing namespace's reader, which takes the storage as an
    // extra argument.
    return tharnvale::DeserializeItemContainers(
        array, slotsSort, Singleton<EntityObjectsSystem>::Current().Items(), error);
}

auto HelperExtension::DeserializeItemContainers(const std::vector<std::string>& array,
                                                std::string* error) -> std::optional<ItemList> {
    for (const std::string& item : array) engine::Log::Warning(item);
    return tharnvale::DeserializeItemContainers(
        array, Singleton<EntityObjectsSystem>::Current().Items(), error);
}

}  // namespace tharnvale
