#pragma once
// Storages whose records are known by their position: spells, hair and head objects, and the
// object templates of the pool.

#include <memory>
#include <string>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/appearance_records.h"
#include "game/data/model/meta_spell.h"

namespace tharnvale {

// A record at an index of a shared storage, kept alive with it; empty outside the array.
template <class Storage, class Record>
std::shared_ptr<const Record> RecordAt(const std::shared_ptr<const Storage>& storage,
                                       const std::vector<Record> Storage::*records, int index) {
    if (!storage || index < 0) return nullptr;
    const std::vector<Record>& list = (*storage).*records;
    if (static_cast<size_t>(index) >= list.size()) return nullptr;
    return std::shared_ptr<const Record>(storage, &list[static_cast<size_t>(index)]);
}

struct SpellsStorage {
    // A spell's MetaID is its index; a data file may omit it or must repeat the index.
    std::vector<MetaSpell> Spells;
};
void from_json(const Json& j, SpellsStorage& storage);
void to_json(Json& j, const SpellsStorage& storage);

struct HairStorage {
    std::vector<MetaHair> Hairs;
};
void from_json(const Json& j, HairStorage& storage);
void to_json(Json& j, const HairStorage& storage);

struct SpecialStorage {
    std::vector<MetaSpecialObject> SpecialObjects;
};
void from_json(const Json& j, SpecialStorage& storage);
void to_json(Json& j, const SpecialStorage& storage);

struct SubjectEntityStorage {
    // Template name of each pool template; the template id is the index.
    std::vector<std::string> ObjectPathes;

    // Null outside the list.
    const std::string* PathOf(int id) const {
        return id >= 0 && static_cast<size_t>(id) < ObjectPathes.size()
                   ? &ObjectPathes[static_cast<size_t>(id)]
                   : nullptr;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("ObjectPathes", s.ObjectPathes);
    }
};
THARNVALE_RECORD_JSON(SubjectEntityStorage)

}  // namespace tharnvale
