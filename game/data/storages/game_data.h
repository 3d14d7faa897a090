#pragma once
// The data assets the game reads, loaded once at start and shared read-only afterwards. The
// application object holds one of these and hands the storages out; it also publishes it
// here (SetCurrent), so the subsystems below the application reach the same storages
// through GameData::Current() without including it.

#include <memory>
#include <string>
#include <vector>

#include "game/data/storages/character_attack_info_storage.h"
#include "game/data/storages/character_balance_storage.h"
#include "game/data/storages/character_view_data_storage.h"
#include "game/data/storages/indexed_storages.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/storages/shell_storages.h"
#include "game/data/storages/world_storages.h"

namespace engine {
class Assets;
}

namespace tharnvale {

struct GameData {
    std::shared_ptr<const tharnvale::MetaItemStorage> MetaItemStorage;
    std::shared_ptr<const tharnvale::SpellsStorage> SpellsStorage;
    std::shared_ptr<const tharnvale::HairStorage> HairStorage;
    std::shared_ptr<const tharnvale::SpecialStorage> SpecialStorage;
    std::shared_ptr<const tharnvale::SubjectEntityStorage> SubjectEntityStorage;
    std::shared_ptr<const CharacterBalanceStorage> CharacterBalance;
    std::shared_ptr<const CharacterViewDataStorage> CharacterViewData;
    std::shared_ptr<const CharacterAttackInfoStorage> CharacterInfoAttack;
    std::shared_ptr<const tharnvale::NPCConstructor> NPCConstructor;
    std::shared_ptr<const tharnvale::NPCB> NPCB;
    std::shared_ptr<const tharnvale::SceneLocationData> SceneLocationData;
    std::shared_ptr<const tharnvale::AudioContainer> AudioContainer;

    // Reads every storage from assets/data under its asset name. A storage that is missing
    // or malformed stays null and adds an error naming its file and field.
    static GameData Load(engine::Assets& assets, std::vector<std::string>* errors = nullptr);

    bool Complete() const;

    // Main thread. What the application object loaded; every storage null before then.
    static const GameData& Current();
    static void SetCurrent(GameData data);
};

}  // namespace tharnvale
