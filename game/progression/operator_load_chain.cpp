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

// Starts the chain that fills the current record. A record already marked Uploaded completes at
// once, inside this call, while a real chain completes later through Post, so callers must cope
// with both timings.
void PlayerEntityOperator::UploadFull(engine::Action<> uploaded) {
    if (Current().Uploaded) {
        uploaded();
        return;
    }
    // A new chain: answers still on their way for an earlier one are ignored.
    hotodo = std::move(uploaded);
    // checkSum counts the rows still to be answered and also names the row being read. It must be
    // set before the first read, because StillWanted compares it with the row of the answer.
    checkSum = kChainRows;
    ++chainGeneration_;
    LoadChainRead(kChainRows, chainGeneration_);
}

// Steps the countdown and picks the next row. After the answer to row 12, checkSum goes from 12 to
// 11 and row 11 is read; after the answer to row 1 it reaches 0 and the completion is posted.
void PlayerEntityOperator::DetermineQueue(int n) {
    checkSum -= n;
    if (checkSum == 0) {
        // Taken out first, so the completion runs once however often the count is met.
        engine::Action<> done = std::move(hotodo);
        hotodo = {};
        operator_detail::Post(std::move(done));
        return;
    }
    // The range check keeps a count below zero or above the table from starting a read. The
    // current generation is passed on, so the next row belongs to the same chain.
    if (checkSum > 0 && checkSum <= kChainRows) LoadChainRead(checkSum, chainGeneration_);
}

// Issues one read and returns without waiting for it. The chain advances only when the wrapped
// answer calls DetermineQueue, so at most one row of a chain is open at a time.
void PlayerEntityOperator::LoadChainRead(int row, std::uint64_t generation) {
    // An answer counts only for the chain and the row that asked for it.
    struct Asked {
        int row;
        std::uint64_t generation;
        // Points at a string literal from kRows, so it stays valid however late the answer comes.
        const char* name;
        bool StillWanted() const {
            // The generation rejects answers from an earlier chain, and the row rejects a second
            // answer to the same read: once row 7 is stored, checkSum is 6 and another answer for
            // 7 no longer matches.
            if (generation != chainGeneration_ || checkSum != row) return false;
            Log::Info(name);
            return true;
        }
    };
    // Every row ends alike: a wanted answer is stored, then the countdown moves on.
    static constexpr auto answered = [](Asked asked, auto store) {
        // Captures by value, because the answer may arrive after LoadChainRead has returned. The
        // generic parameters let one wrapper serve reads with different answers, from a single int
        // to three texts and lists.
        return [asked, store](const auto&... answer) {
            if (!asked.StillWanted()) return;
            // The store runs before the countdown, since DetermineQueue may start the next read,
            // and later rows rely on what earlier ones left in the record.
            store(answer...);
            DetermineQueue(1);
        };
    };
    struct Row {
        const char* name;
        // A plain function pointer is enough because the row lambdas capture nothing; the
        // character and the request are handed in as arguments. That also lets the table be
        // constexpr.
        void (*read)(const std::string& guid, Asked asked);
    };
    // In the order the countdown reads them, from row kChainRows down to row 1.
    static constexpr Row kRows[kChainRows] = {
        {"GetCharacterData",
         [](const std::string& guid, Asked asked) {
             // This row has to stay first. It replaces the whole current record, so a name, gold
             // or spell list stored by an earlier row would be lost.
             PlayerSaveHandler::GetCharacterData(
                 guid, answered(asked, [guid](const std::string& look, const Texts& items,
                                              const Texts& slots) {
                     Current().Inventory.clear();
                     CharInfo fresh;
                     fresh.GUID = guid;
                     fresh.CharacterWrapperData = ReadAppearance(guid, look);
                     PlaceEquipment(guid, fresh, items, slots);
                     // The record is built aside and moved in only when appearance and equipment
                     // are placed. Fields not set above return to their CharInfo defaults until
                     // their own rows fill them.
                     Current() = std::move(fresh);
                 }));
         }},
        {"GetBosses",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetBosses(
                 guid, answered(asked, [](const std::string& text) { SetKnowBosses(text); }));
         }},
        {"GetKNCP",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetKNCP(
                 guid, answered(asked, [](const std::string& text) { SetKnowCp(text); }));
         }},
        {"GetHealth",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetHealth(
                 guid, answered(asked, [](int percent) { CurrentHealthPercent = percent; }));
         }},
        {"GetCharacterName",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetCharacterName(
                 guid, answered(asked, [](const std::string& name) { Current().Name = name; }));
         }},
        {"GetCharacterInventory",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetCharacterInventory(
                 guid, answered(asked, [guid](const Texts& items) {
                     Current().Inventory = ReadInventory(guid, items);
                 }));
         }},
        {"GetCWESlot",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetCWESlot(
                 guid, answered(asked, [guid](int slot) {
                     // A stored number outside the weapon slots is replaced by the first weapon
                     // slot in the live record only; nothing is written back here.
                     if (!EquipSlot::IsWeapon(slot)) {
                         ReportUnreadable(guid, "CWSlot", engine::NumberText::FormatInt(slot),
                                          "not a weapon slot 10 to 12");
                         slot = EquipSlot::FirstWeapon;
                     }
                     Current().CWSlot = slot;
                 }));
         }},
        {"GetGold",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetGold(guid,
                                        answered(asked, [](int gold) { Current().SetGold(gold); }));
         }},
        {"GetCharacterParams",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetCharacterParams(
                 guid, answered(asked, [](int level, const std::vector<int>& parameters) {
                     PlayerEntity::CharacterCalcr = CharacterCalculator();
                     // The new calculator holds no shield bonus yet.
                     shieldStatAdded = false;
                     // The characteristics must be in the new calculator before the recalculation
                     // below. This row must also precede GetExpFp, whose percentage is worked out
                     // from the level set here.
                     PlayerEntity::CharacterCalcr.SetCharacteristics(
                         CharCharacteristics(level, parameters));
                     ReCalculateFullEquiped();
                 }));
         }},
        {"GetSpells",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetSpells(guid, answered(asked, [guid](const std::string& text) {
                                              std::string error;
                                              // A refused text is reported and the chain goes on,
                                              // because the wrapper calls DetermineQueue whatever
                                              // the store found.
                                              if (!Current().SetSpells(text, &error))
                                                  ReportUnreadable(guid, "gsps", text, error);
                                          }));
         }},
        {"GetAttunedSpells",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetAttunedSpells(
                 guid, answered(asked, [guid](const std::string& text) {
                     std::string error;
                     if (!Current().SetAttunedSpells(text, &error))
                         ReportUnreadable(guid, "atnsps", text, error);
                 }));
         }},
        {"GetExpFp",
         [](const std::string& guid, Asked asked) {
             PlayerSaveHandler::GetExpFp(
                 guid, answered(asked, [guid](int exp, int freePoints) {
                     // CurrentExp is unsigned, so a stored -1 would turn into 4294967295 in the
                     // cast below. Negative values become 0 first.
                     if (exp < 0) {
                         ReportUnreadable(guid, "Exp", engine::NumberText::FormatInt(exp),
                                          "negative experience");
                         exp = 0;
                     }
                     Current().CurrentExp = static_cast<std::uint32_t>(exp);
                     Current().FreePoints = freePoints;
                     // Needs both the experience just stored and the level from
                     // GetCharacterParams, which is why this row is the last.
                     RecomputeExpPercent();
                 }));
         }},
    };
    // Guards the index below, which is valid only for rows 1 to kChainRows.
    if (row < 1 || row > kChainRows) return;
    // Rows count down while the table is written in reading order: row 12 takes index 0 and row 1
    // takes index 11.
    const Row& read = kRows[kChainRows - row];
    read.read(Id(), Asked{row, generation, read.name});
}

// Dresses the body from the record first, then clears and recalculates the equipment's effect on
// the stats, and shows the helmet last. The shield slot may be empty, so it is tested before it is
// dereferenced.
void PlayerEntityOperator::REBUILDCharacter() {
    ReEquipEquiped(false);
    if (Slot(EquipSlot::Shield)) Body().SetShieldInfo(Id(), *Slot(EquipSlot::Shield));
    ClearEquiped();
    ReCalculateFullEquiped();
    ShowHelmet();
}

// Sets the weapon chosen by CWSlot, then passes each filled slot up to and including Unused to
// SetItem. Empty slots are skipped, so nothing is taken off here.
void PlayerEntityOperator::ReEquipEquiped(bool ingame) {
    SetWeaponFromCWSlot(Current().CWSlot, ingame);
    for (int s = 0; s <= EquipSlot::Unused; ++s)
        if (Slot(s)) SetItem(Slot(s), ingame);
}

}  // namespace tharnvale
