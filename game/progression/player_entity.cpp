/*
 * Holds the run's settings and offline account record, and ties both to the profile folder of the
 * running engine. Every load and save goes through StoredSettings(), which compares that folder
 * with the bound one and, when they differ, drops the old record and handle before opening the
 * new. Settings are copied into LocalConfig and written back from it, while the account record
 * stays inside State() and is reached through LocalData().
 */
#include "game/progression/player_entity.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/store/prefs.h"
#include "game/base/sh.h"
#include "game/progression/record_codec.h"
#include "game/progression/unreadable_record.h"

namespace tharnvale {

PlayerData PlayerEntity::LocalConfig;
CharInfo PlayerEntity::CurrentCharacter;
CharacterCalculator PlayerEntity::CharacterCalcr;

namespace {

using engine::Log;

// The stored settings of one profile folder and the account record read from them.
struct StoredState {
    std::filesystem::path profile;
    // Tells "no folder looked up yet" from "looked up and there is none", since the profile path
    // is empty in both cases.
    bool bound = false;
    std::unique_ptr<engine::Prefs> prefs;
    std::optional<OfflineStore> accData;
    // The stored settings could not be read nor set aside: saving would overwrite them.
    bool settingsUnsaveable = false;
};

StoredState& State() {
    static StoredState state;
    return state;
}

engine::Prefs* StoredSettings() {
    StoredState& state = State();
    const engine::Engine* engine = engine::Engine::CurrentOrNull();
    const std::filesystem::path profile = engine ? engine->options().profileDir : "";
    // A failed open is remembered as well: the same folder then gives null again without another
    // attempt or another log line.
    if (state.bound && state.profile == profile) return state.prefs.get();
    // The account record was loaded through the old handle, so it goes before the handle does.
    state.accData.reset();
    state.prefs.reset();
    state.settingsUnsaveable = false;
    state.profile = profile;
    state.bound = true;
    if (profile.empty()) {
        Log::Warning("No profile folder: settings and offline characters are kept in memory only");
        return nullptr;
    }
    state.prefs = engine::Prefs::Open(profile);
    if (!state.prefs)
        Log::Error(
            "Stored settings unavailable: settings and offline characters are kept in "
            "memory only this run");
    return state.prefs.get();
}

}  // namespace

const ItemContainer* PlayerEntity::GetCurrentEquipedWeapon() const {
    const int slot = CurrentCharacter.CWSlot;
    // Checked before the cast, as a negative slot would turn into a huge index. The pointer
    // returned refers into CurrentCharacter and lasts only while that slot keeps its item.
    if (!EquipSlot::IsValid(slot)) return nullptr;
    const std::optional<ItemContainer>& weapon =
        CurrentCharacter.Equiped[static_cast<size_t>(slot)];
    return weapon ? &*weapon : nullptr;
}

void PlayerEntity::LoadPlayerLocalConfigs() {
    CharacterCalcr = CharacterCalculator();
    CurrentCharacter = CharInfo();
    engine::Prefs* prefs = StoredSettings();
    // Each load decides anew whether saving is allowed; only a failed backup further down forbids
    // it again.
    State().settingsUnsaveable = false;
    const std::string_view key = SH::ApplicationString::PrefsKey;
    if (!prefs || !prefs->HasKey(key)) {
        LocalConfig = PlayerData();
        Log::Info("Settings record: defaults, none stored");
        return;
    }
    const std::string text = prefs->GetString(key);
    std::string reason;
    if (std::optional<PlayerData> record = DecodeSettingsRecord(text, &reason)) {
        LocalConfig = *record;
        Log::Info("Settings record loaded");
        return;
    }
    LocalConfig = PlayerData();
    const std::string backup = KeepUnreadableRecord(*prefs, key, text);
    // An empty backup key means the old text exists nowhere else, so it must not be overwritten.
    State().settingsUnsaveable = backup.empty();
    Log::Error(
        "The settings could not be read (" + reason + "); defaults are used" +
        (backup.empty()
             ? std::string("; it could not be set aside, so the settings are not saved this run")
             : ", the old record is kept under '" + backup + "'"));
}

bool PlayerEntity::SavePlayerLocalConfigs() {
    engine::Prefs* prefs = StoredSettings();
    if (!prefs) return false;
    if (State().settingsUnsaveable) {
        Log::Error("Settings not saved: the stored record could not be read or set aside");
        return false;
    }
    return prefs->SetString(SH::ApplicationString::PrefsKey, EncodeSettingsRecord(LocalConfig));
}

// Leaves LocalConfig alone and sets nothing aside, so it can be called to compare the stored
// settings with the live ones.
std::optional<PlayerData> PlayerEntity::StoredPlayerLocalConfigs() {
    engine::Prefs* prefs = StoredSettings();
    const std::string_view key = SH::ApplicationString::PrefsKey;
    if (!prefs || !prefs->HasKey(key)) return std::nullopt;
    return DecodeSettingsRecord(prefs->GetString(key), nullptr);
}

void PlayerEntity::LoadPlayerLocalData() {
    // Must come before the test of accData: with a record loaded from folder A and an engine now
    // on folder B, this call drops the old record, and the test then lets the new one be read.
    engine::Prefs* prefs = StoredSettings();
    StoredState& state = State();
    if (state.accData) return;
    state.accData = OfflineStore::Load(prefs);
    Log::Info("Offline record loaded: " +
              engine::NumberText::FormatInt(
                  static_cast<long long>(state.accData->record().CharacterSlots.size())) +
              " characters");
}

bool PlayerEntity::SavePlayerLocalData() {
    return LocalData().Save();
}

// The reference points into State() and ends when the profile folder changes, so ask for it anew
// instead of keeping it.
OfflineStore& PlayerEntity::LocalData() {
    LoadPlayerLocalData();
    return *State().accData;
}

ENGINE_COMPONENT(PlayerEntity);

}  // namespace tharnvale
