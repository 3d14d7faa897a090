/*
 * Loads the game data only when the view or template storage is absent, then fills the static
 * tables from it and starts the pool, in that order. Later calls reuse the published data and the
 * pool, but run the table set-up again.
 */
#include "game/characters/demo/character_content.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

bool EnsureCharacterContent(engine::Engine& engine) {
    if (!GameData::Current().CharacterViewData || !GameData::Current().SubjectEntityStorage) {
        std::vector<std::string> errors;
        GameData data = GameData::Load(engine.assets(), &errors);
        for (const std::string& e : errors) engine::Log::Error(e);
        GameData::SetCurrent(std::move(data));
    }
    const GameData& data = GameData::Current();
    // Load errors are logged but do not decide the result; only these three storages do.
    if (!data.CharacterViewData || !data.SubjectEntityStorage || !data.MetaItemStorage) {
        engine::Log::Error("characters: the view, template or item storage is missing");
        return false;
    }
    CharacterStaticInfo::Init(data.CharacterBalance, data.CharacterViewData,
                              data.CharacterInfoAttack);
    EntityObjectsSystem& pool = Singleton<EntityObjectsSystem>::Current();
    // An existing pool is left alone, so its objects in use stay counted.
    if (!pool.poolManager()) pool.Init(data);
    return true;
}

}  // namespace tharnvale
