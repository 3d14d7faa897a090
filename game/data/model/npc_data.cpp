/*
 * Turns one world's NPC placement table into JSON and back, with the key column setting the length
 * the other columns are held to.
 */
#include "game/data/model/npc_data.h"

namespace tharnvale {

void from_json(const Json& j, NPCBData& data) {
    // Parsing fills a local first and the caller's table is replaced on the last line, so a read
    // that throws midway leaves it unchanged.
    NPCBData read;
    ReadRecord(j, read);
    const size_t n = read.NPCKey.size();
    const auto check = [&](const char* key, size_t size) {
        if (size != n)
            FailAt(j.contains(key) ? j.at(key) : j, std::string("'") + key + "' has " +
                                                        std::to_string(size) +
                                                        " entries, 'NPCKey' " + std::to_string(n));
    };
    check("Ally", read.Ally.size());
    check("npcPosition", read.npcPosition.size());
    check("RespTime", read.RespTime.size());
    check("canPatrol", read.canPatrol.size());
    check("PatrolPoints", read.PatrolPoints.size());
    check("spawnRadius", read.spawnRadius.size());
    data = std::move(read);
}

void to_json(Json& j, const NPCBData& data) {
    WriteRecord(j, data);
}

}  // namespace tharnvale
