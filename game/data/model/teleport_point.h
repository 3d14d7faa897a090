#pragma once
// A check point or travel destination.

#include <string>

#include "engine/core/math.h"
#include "game/data/json/json_fields.h"

namespace tharnvale {

struct TeleportPointData {
    // 0 open world, 1 hub, 2 single arena.
    int world = 0;
    // Check-point id; -1 is never offered for travel.
    int key = 0;
    std::string Name;
    engine::Vector3 position;
    engine::Vector3 rotation;
    engine::Vector3 cameraPosition;
    engine::Vector3 cameraRotation;
    std::string atlas;
    std::string spriteName;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("world", s.world);
        v("key", s.key);
        v("Name", s.Name);
        v("position", s.position);
        v("rotation", s.rotation);
        v("cameraPosition", s.cameraPosition);
        v("cameraRotation", s.cameraRotation);
        v("atlas", s.atlas);
        v("spriteName", s.spriteName);
    }
};
THARNVALE_RECORD_JSON(TeleportPointData)

}  // namespace tharnvale
