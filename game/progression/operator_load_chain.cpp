// The load chain of world entry: twelve reads, one at a time, fill the current record, then
// the body is dressed and the stats recomputed.

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/progression/operator_internal.h"
#include "game/progression/operator_records.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace {

using Texts = std::vector<std::string>;

constexpr int kChainRows = 12;

}  // namespace

void PlayerEntityOperator::UploadFull(engine::Action<> uploaded) {
    if (Current().Uploaded) {
        uploaded();
        return;
    }
    // A new chain: answers still on their way for an earlier one are ignored.
    hotodo = std::move(uploaded);
    checkSum = kChainRows;
    ++chainGeneration_;
    LoadChainRead(kChainRows, chainGeneration_);
}

void PlayerEntityOperator::DetermineQueue(int n) {
    checkSum -= n;
    if (checkSum == 0) {
        // Taken out first, so the completion runs once however often the count is met.
        engine::Action<> done = std::move(hotodo);
        hotodo = {};
        operator_detail::Post(std::move(done));
        return;
    }
    if (checkSum > 0 && checkSum <= kChainRows) LoadChainRead(checkSum, chainGeneration_);
}

void PlayerEntityOperator::LoadChainRead(int row, std::uint64_t generation) {
    const std::string guid = Id();
    // An answer counts only for the chain and the row that asked for it.
    auto current = [row, generation](const char* name) {
        if (generation != chainGeneration_ || checkSum != row) return false;
        Log::Info(name);
        return true;
    };
    switch (row) {
        case 12:
            PlayerSaveHandler::GetCharacterData(
                guid,
                [current, guid](const std::string& look, const Texts& items, const Texts& slots) {
                    if (!current("GetCharacterData")) return;
                    Current().Inventory.clear();
                    CharInfo fresh;
                    fresh.GUID = guid;
                    fresh.CharacterWrapperData = ReadAppearance(guid, look);
                    PlaceEquipment(guid, fresh, items, slots);
                    Current() = std::move(fresh);
                    DetermineQueue(1);
                });
            break;
        case 11:
            PlayerSaveHandler::GetBosses(guid, [current](const std::string& text) {
                if (!current("GetBosses")) return;
                SetKnowBosses(text);
                DetermineQueue(1);
            });
            break;
        case 10:
            PlayerSaveHandler::GetKNCP(guid, [current](const std::string& text) {
                if (!current("GetKNCP")) return;
                SetKnowCp(text);
                DetermineQueue(1);
            });
            break;
        case 9:
            PlayerSaveHandler::GetHealth(guid, [current](int percent) {
                if (!current("GetHealth")) return;
                CurrentHealthPercent = percent;
                DetermineQueue(1);
            });
            break;
        case 8:
            PlayerSaveHandler::GetCharacterName(guid, [current](const std::string& name) {
                if (!current("GetCharacterName")) return;
                Current().Name = name;
                DetermineQueue(1);
            });
            break;
        case 7:
            PlayerSaveHandler::GetCharacterInventory(guid, [current, guid](const Texts& items) {
                if (!current("GetCharacterInventory")) return;
                Current().Inventory = ReadInventory(guid, items);
                DetermineQueue(1);
            });
            break;
        case 6:
            PlayerSaveHandler::GetCWESlot(guid, [current, guid](int slot) {
                if (!current("GetCWESlot")) return;
                if (!EquipSlot::IsWeapon(slot)) {
                    ReportUnreadable(guid, "CWSlot", engine::NumberText::FormatInt(slot),
                                     "not a weapon slot 10 to 12");
                    slot = EquipSlot::FirstWeapon;
                }
                Current().CWSlot = slot;
                DetermineQueue(1);
            });
            break;
        case 5:
            PlayerSaveHandler::GetGold(guid, [current](int gold) {
                if (!current("GetGold")) return;
                Current().SetGold(gold);
                DetermineQueue(1);
            });
            break;
        case 4:
            PlayerSaveHandler::GetCharacterParams(
                guid, [current](int level, const std::vector<int>& parameters) {
                    if (!current("GetCharacterParams")) return;
                    PlayerEntity::CharacterCalcr = CharacterCalculator();
                    // The new calculator holds no shield bonus yet.
                    shieldStatAdded = false;
                    PlayerEntity::CharacterCalcr.SetCharacteristics(
                        CharCharacteristics(level, parameters));
                    ReCalculateFullEquiped();
                    DetermineQueue(1);
                });
            break;
        case 3:
            PlayerSaveHandler::GetSpells(guid, [current, guid](const std::string& text) {
                if (!current("GetSpells")) return;
                std::string error;
                if (!Current().SetSpells(text, &error)) ReportUnreadable(guid, "gsps", text, error);
                DetermineQueue(1);
            });
            break;
        case 2:
            PlayerSaveHandler::GetAttunedSpells(guid, [current, guid](const std::string& text) {
                if (!current("GetAttunedSpells")) return;
                std::string error;
                if (!Current().SetAttunedSpells(text, &error))
                    ReportUnreadable(guid, "atnsps", text, error);
                DetermineQueue(1);
            });
            break;
        case 1:
            PlayerSaveHandler::GetExpFp(guid, [current, guid](int exp, int freePoints) {
                if (!current("GetExpFp")) return;
                if (exp < 0) {
                    ReportUnreadable(guid, "Exp", engine::NumberText::FormatInt(exp),
                                     "negative experience");
                    exp = 0;
                }
                Current().CurrentExp = static_cast<std::uint32_t>(exp);
                Current().FreePoints = freePoints;
                RecomputeExpPercent();
                DetermineQueue(1);
            });
            break;
        default:
            break;
    }
}

void PlayerEntityOperator::REBUILDCharacter() {
    ReEquipEquiped(false);
    if (Slot(EquipSlot::Shield)) Body().SetShieldInfo(Id(), *Slot(EquipSlot::Shield));
    ClearEquiped();
    ReCalculateFullEquiped();
    ShowHelmet();
}

void PlayerEntityOperator::ReEquipEquiped(bool ingame) {
    SetWeaponFromCWSlot(Current().CWSlot, ingame);
    for (int s = 0; s <= EquipSlot::Unused; ++s)
        if (Slot(s)) SetItem(Slot(s), ingame);
}

}  // namespace tharnvale
