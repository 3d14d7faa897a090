/*
 * Reads and writes the three storages whose record ids equal their list positions. Reading goes
 * through ReadIndexed, which checks or fills the ids, and writing through WriteList, which puts
 * the records under the same key. Since the position is the identity, inserting or reordering
 * entries in a data file changes the ids of those that move.
 */
#include "game/data/storages/indexed_storages.h"

#include <utility>

namespace tharnvale {
namespace {

// Reads a list whose records carry their own index in `idKey`: absent, the index is filled
// in; present, it must equal the index.
template <class Record>
std::vector<Record> ReadIndexed(const Json& j, const char* listKey, const char* idKey,
                                int Record::*id) {
    FieldReader reader(j);
    std::vector<Record> records;
    reader(listKey, records);
    reader.Finish();
    for (size_t i = 0; i < records.size(); ++i) {
        const Json& entry = j.at(listKey).at(i);
        // The raw entry is consulted because the parsed record cannot tell an omitted id from a
        // default one. For the third entry, i = 2: no id or an id of 2 gives 2, while 5 is an
        // error.
        if (entry.contains(idKey) && records[i].*id != static_cast<int>(i))
            FailAt(entry.at(idKey),
                   std::string(idKey) + " must equal the position " + std::to_string(i));
        records[i].*id = static_cast<int>(i);
    }
    return records;
}

template <class Record>
void WriteList(Json& j, const char* listKey, const std::vector<Record>& records) {
    j = Json::object();
    WriteValue(j[listKey], records);
}

}  // namespace

void from_json(const Json& j, SpellsStorage& storage) {
    // Assigned only once the whole list has passed, so a read that throws leaves the storage as it
    // was.
    storage.Spells = ReadIndexed<MetaSpell>(j, "Spells", "MetaID", &MetaSpell::MetaID);
}
void to_json(Json& j, const SpellsStorage& storage) {
    WriteList(j, "Spells", storage.Spells);
}

void from_json(const Json& j, HairStorage& storage) {
    storage.Hairs = ReadIndexed<MetaHair>(j, "Hairs", "ID", &MetaHair::ID);
}
void to_json(Json& j, const HairStorage& storage) {
    WriteList(j, "Hairs", storage.Hairs);
}

void from_json(const Json& j, SpecialStorage& storage) {
    storage.SpecialObjects =
        ReadIndexed<MetaSpecialObject>(j, "SpecialObjects", "ID", &MetaSpecialObject::ID);
}
void to_json(Json& j, const SpecialStorage& storage) {
    WriteList(j, "SpecialObjects", storage.SpecialObjects);
}

}  // namespace tharnvale
