#pragma once
// Checks a scene's world objects against the game's data, naming the scene file, the JSON
// pointer of the field and the object: repeated prompt keys; unknown item, spell or badge
// ids; a shrine key that no teleport point has; a fog wall whose boss key names no NPC
// template, whose GlobalIndex is not its position in the fog master's list, or that lacks
// its two exit blockers (on a layer that stops the camera's boom), its trigger or its wall; a gate
// lacking a clip, its camera anchor or either of its forms; gate thresholds not parallel to the
// gates; a window identifier outside the windows; a section index outside its changer's sections; a
// fire whose item and count lists differ in length. The scene is read as written
// (scenes/NAME.json).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/content/content_check.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

struct WorldCheckLimits {
    int windowCount = 0;  // identifiers 0 .. windowCount - 1 name windows
};

std::vector<ContentProblem> CheckWorldObjects(const std::string& sceneName,
                                              const nlohmann::json& scene, const GameData& data,
                                              const WorldCheckLimits& limits);

}  // namespace tharnvale
