#pragma once
// Checks the loaded content for broken references (an unknown item, spell, template, hair,
// head object, NPC key or sound clip) and for arrays too short for the rules that read them. Each
// problem names the data file and the JSON pointer of the field.

#include <string>
#include <vector>

#include "game/data/content/asset_catalog.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

struct ContentProblem {
    std::string file;   // "data/Npc_Constructor.json"
    std::string field;  // "/NPC/4/WeaponID"
    std::string message;

    std::string ToString() const { return file + " " + field + ": " + message; }
};

std::vector<ContentProblem> CheckContent(const GameData& data, const AssetCatalog& assets);

}  // namespace tharnvale
