/*
 * Loads twelve storages one after another and keeps one process-wide GameData for code that cannot
 * reach the application object. A failed load does not stop the rest, so a single pass gathers the
 * errors of every bad asset. Load only returns its result: the caller can test it with Complete
 * and must pass it to SetCurrent before Current shows it.
 */
#include "game/data/storages/game_data.h"

#include "engine/core/assets.h"
#include "game/data/storages/data_manager.h"

namespace tharnvale {
namespace {

// T is deduced from the output pointer, so the member passed in decides which type the asset is
// parsed as; name and member must therefore be paired correctly in Load.
template <class T>
void LoadInto(engine::Assets& assets, std::string_view name, std::shared_ptr<const T>& out,
              std::vector<std::string>* errors) {
    std::string error;
    out = assets.Load<T>(name, &error);
    // With no error list the message is dropped, and the null pointer is the only sign of failure.
    if (!out && errors) errors->push_back(error);
}

}  // namespace

GameData GameData::Load(engine::Assets& assets, std::vector<std::string>* errors) {
    GameData d;
    LoadInto(assets, DataManager::assetMetaitemStoragePath, d.MetaItemStorage, errors);
    LoadInto(assets, DataManager::assetSpellsStoragePath, d.SpellsStorage, errors);
    LoadInto(assets, DataManager::assetHairStoragePath, d.HairStorage, errors);
    LoadInto(assets, DataManager::assetSpecialStoragePath, d.SpecialStorage, errors);
    LoadInto(assets, DataManager::assetSubjectEntitiesStoragePath, d.SubjectEntityStorage, errors);
    LoadInto(assets, DataManager::assetCharacterBalanceStoragePath, d.CharacterBalance, errors);
    LoadInto(assets, DataManager::assetCharacterViewStoragePath, d.CharacterViewData, errors);
    LoadInto(assets, DataManager::assetCharacterAttackInfoStoragePath, d.CharacterInfoAttack,
             errors);
    LoadInto(assets, DataManager::assetConstructorNPCPath, d.NPCConstructor, errors);
    LoadInto(assets, DataManager::assetLayoutNPCPath, d.NPCB, errors);
    LoadInto(assets, DataManager::assetSceneLocationInfoStoragePath, d.SceneLocationData, errors);
    LoadInto(assets, DataManager::assetAudioContainerStoragePath, d.AudioContainer, errors);
    return d;
}

// True only when all twelve pointers are set; a storage added to Load must be added here too, or
// its failure goes unseen.
bool GameData::Complete() const {
    return MetaItemStorage && SpellsStorage && HairStorage && SpecialStorage &&
           SubjectEntityStorage && CharacterBalance && CharacterViewData && CharacterInfoAttack &&
           NPCConstructor && NPCB && SceneLocationData && AudioContainer;
}

namespace {
GameData& CurrentData() {
    // Built on the first call, which avoids any dependence on the initialisation order of other
    // globals.
    static GameData current;
    return current;
}
}  // namespace

const GameData& GameData::Current() {
    return CurrentData();
}

// Assigns into the same object, so references from Current stay valid but show the new pointers.
// An old storage lives on only while someone else shares it.
void GameData::SetCurrent(GameData data) {
    CurrentData() = std::move(data);
}

}  // namespace tharnvale
