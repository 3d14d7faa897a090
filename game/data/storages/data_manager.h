/*
 * Gives each data asset a constant bare name, with the folder and extension held apart.
 * GameData::Load passes these names to the asset loader as they stand, without the prefix or
 * suffix. For the spells the pieces join to data/Spells_Storage.json.
 */
#pragma once
// Names of the data assets: assets/data/<name>.json.

#include <string_view>

namespace tharnvale {

// The text must match the asset's file name, including case where the file system distinguishes
// it; the member names are free to differ, as with assetConstructorNPCPath and Npc_Constructor.
// The constexpr statics are implicitly inline, so including this header in several sources needs
// no separate definition.
struct DataManager {
    static constexpr std::string_view assetDunmere = "Dunmere";
    static constexpr std::string_view assetMetaIDStoragePath = "Meta_ID";
    static constexpr std::string_view assetMetaitemStoragePath = "Meta_Items_Storage";
    static constexpr std::string_view assetSpellsStoragePath = "Spells_Storage";
    static constexpr std::string_view assetSubjectEntitiesStoragePath = "Subject_Entities_Storage";
    static constexpr std::string_view assetHairStoragePath = "Hair_Storage";
    static constexpr std::string_view assetSpecialStoragePath = "Special_Storage";
    static constexpr std::string_view assetConstructorNPCPath = "Npc_Constructor";
    static constexpr std::string_view assetLayoutNPCPath = "Layout_Npc";
    static constexpr std::string_view assetUICollectorStoragePath = "UICollector";
    static constexpr std::string_view assetShareMatLibPath = "MaterialShareLib";
    static constexpr std::string_view assetAudioContainerStoragePath = "AudioContainer";
    static constexpr std::string_view assetCharacterBalanceStoragePath = "Character_Balance";
    static constexpr std::string_view assetCharacterViewStoragePath = "Character_View";
    static constexpr std::string_view assetCharacterAttackInfoStoragePath = "Character_Attack_Info";
    static constexpr std::string_view assetSceneLocationInfoStoragePath = "Scene_Location_Data";
    static constexpr std::string_view prefix = "data/";
    static constexpr std::string_view suffix = ".json";
};

}  // namespace tharnvale
