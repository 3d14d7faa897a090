/*
 * Groups compile-time texts in nested structs by where they are used: local settings, the cached
 * account, splash resources and the database tree. The members are static views of literals, so
 * reading one needs no instance and copies no text. Stored data is found by these texts, so an
 * edited value still compiles but no longer finds existing records.
 */
#pragma once
// Constant strings shared by the subsystems: stored-settings keys, the realtime database's
// key names and the splash resources. Values are the saved formats' own and never change.

#include <string_view>

namespace tharnvale {

struct SH {
    struct ApplicationString {
        // The settings record (JSON) and the offline account record (Base64 of JSON).
        static constexpr std::string_view PrefsKey = "LocalDataPlayerTharnvale";
        static constexpr std::string_view PrefsKeyPD = "PlayerDataVELKOR";
    };

    struct NetworkString {
        // The cached guest account id.
        static constexpr std::string_view AccountKeyNETGUID = "Qelt_Cashed_Guid";
    };

    struct SpashScreens {
        // Ends with a slash so that a screen's name can follow directly: "SplashScreens/" and
        // "Launch" give "SplashScreens/Launch".
        static constexpr std::string_view SplashScreenRoot = "SplashScreens/";
        static constexpr std::string_view LaunchScreen = "Launch";
    };

    // Key names of the realtime database's tree.
    struct NetRootPath {
        // Member names and stored keys often differ: LastCheckPoint is stored as "LC" and Hp as
        // "hpp". Look for the value, not the member name, when reading stored data.
        static constexpr std::string_view ProjectVersion = "vr";
        static constexpr std::string_view CharactersPath = "Ch";
        static constexpr std::string_view Accounts = "Accounts";
        // Begins with the whole of the Accounts key, so the two must be told apart by full
        // comparison, not by prefix.
        static constexpr std::string_view AccountsData = "AccountsData";
        static constexpr std::string_view FBLinkers = "FB";
        static constexpr std::string_view GPCLinkers = "GPC";
        static constexpr std::string_view CharWrapData = "CharacterWrapperData";
        static constexpr std::string_view Level = "Level";
        static constexpr std::string_view Exp = "Exp";
        static constexpr std::string_view LastCheckPoint = "LC";
        static constexpr std::string_view Prgs = "pg";
        static constexpr std::string_view Fp = "Fp";
        static constexpr std::string_view Characteristics = "Characteristics";
        static constexpr std::string_view SharingParams = "SharingParams";
        static constexpr std::string_view AbAcc = "AbAcc";
        static constexpr std::string_view CharName = "CharacterName";
        static constexpr std::string_view AccProtector = "Protected";
        static constexpr std::string_view Reserved = "_ReservedSlot";
        static constexpr std::string_view CharLocationStage = "CLS";
        static constexpr std::string_view CWESlot = "CWSlot";
        static constexpr std::string_view CharacterGold = "chGold";
        // The spelling is part of the key; changing a letter would address a different entry.
        static constexpr std::string_view CharEquiped = "Equiped";
        static constexpr std::string_view CharInventory = "Inventory";
        static constexpr std::string_view GettedSpells = "gsps";
        static constexpr std::string_view AttunedSpells = "atnsps";
        static constexpr std::string_view DeadStatus = "dead";
        static constexpr std::string_view Position = "pos";
        static constexpr std::string_view Scene = "scene";
        static constexpr std::string_view Hp = "hpp";
        static constexpr std::string_view KNCP = "kncp";
        static constexpr std::string_view bs = "bs";
    };
};

}  // namespace tharnvale
