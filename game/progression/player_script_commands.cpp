/*
 * Lets an engine script act as a character and compare the result with expected text, through two
 * commands, `player` and `player-check`. A `player` line is matched against a table or a few
 * branches, its words become numbers and item definitions, and PlayerEntityOperator makes the
 * change on the current character. A `player-check` line reads one value as text and compares it
 * with its last word. Both set PlayerSaveHandler to offline first, which the checks of stored
 * values depend on. Each command also registers a function that tests the word count, and the
 * handlers index their words relying on it.
 */
#include "game/progression/player_script_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/strings/character_name.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;
using engine::Log;
using engine::ScriptStep;
using Op = PlayerEntityOperator;

constexpr std::uint32_t kMetalPieces = FixedItem::MetalPieces;

// Empty when the word does not parse. Callers differ in what they do then: most fail the step,
// Create turns it into an invalid class, and Equip falls back to a default slot.
std::optional<int> Int(const std::string& word) {
    return engine::NumberText::ParseInt32(word);
}

std::string Text(long long v) {
    return engine::NumberText::FormatInt(v);
}

ScriptStep Fail(const std::string& why) {
    return ScriptStep::Fail("player: " + why);
}

// The first item of that id the character holds: equipped first, then in the inventory.
std::optional<ItemContainer> Held(std::uint32_t metaId, bool equippedFirst = true) {
    const CharInfo& c = Op::CurrentCharacter();
    // With the flag false, equipped slots are not searched at all, which is how Sell and Equip
    // limit themselves to the inventory. The result is a copy, so it stays usable after the caller
    // changes the inventory.
    if (equippedFirst)
        for (const auto& slot : c.Equiped)
            if (slot && slot->MetaID() == metaId) return slot;
    for (const ItemContainer& item : c.Inventory)
        if (item.MetaID() == metaId) return item;
    return std::nullopt;
}

// Null for a word that is not a number, so callers need one test for both a bad word and an id
// without a definition. A negative id wraps in the cast: -1 is looked up as 4294967295.
std::shared_ptr<const MetaItemObject> Definition(const std::string& word) {
    const std::optional<int> id = Int(word);
    return id ? Op::Items().GetMetaItem(static_cast<std::uint32_t>(*id)) : nullptr;
}

// The name and class are both checked before ResetCharInfo, so a refused line leaves the current
// character as it was.
ScriptStep Create(const Args& a) {
    if (const CharacterNameCheck name = CheckCharacterName(a[1]); !name.ok())
        return Fail("no character made of '" + a[1] + "': " + name.error);
    // An omitted class means 0, while a word that is not a number becomes -1 and is refused by the
    // range check below along with real negatives.
    const int cls = a.size() > 2 ? Int(a[2]).value_or(-1) : 0;
    const auto& balance = GameData::Current().CharacterBalance;
    if (!balance || cls < 0 || static_cast<size_t>(cls) >= balance->ClassInfo.size())
        return Fail("no character class " + (a.size() > 2 ? a[2] : std::string("0")));
    Op::ResetCharInfo();
    Op::ApplyClassIndex(cls);
    // Success is read from the number of stored characters: with 2 slots before and still 2 after,
    // the step fails. This relies on the offline record being changed before CreateCharacter
    // returns.
    const size_t before = PlayerEntity::LocalData().record().CharacterSlots.size();
    Op::CreateCharacter(a[1]);
    if (PlayerEntity::LocalData().record().CharacterSlots.size() == before)
        return Fail("'" + a[1] + "' was not created");
    Log::Info("player: created " + a[1]);
    return {};
}

// Both callbacks hold their own copy of the name, because they may run after the argument list is
// gone. The step's result does not depend on them, so an unknown name shows up as an error line
// and not as a failed step.
ScriptStep Enter(const Args& a) {
    const std::string name = a[1];
    PlayerSaveHandler::UploadCharList([name] {
        Op::Texts names, guids;
        Op::GetNameGUIDOfCharacters(names, guids);
        for (size_t i = 0; i < names.size(); ++i) {
            // The two lists run in parallel, so index i gives the GUID of the name just compared.
            // The first match is taken if a name occurs twice.
            if (names[i] != name) continue;
            Op::SelectCharacterByGuid(guids[i]);
            Op::UploadFull([name] {
                Op::REBUILDCharacter();
                Log::Info("player: entered " + name);
            });
            return;
        }
        Log::Error("player: no character " + name);
    });
    return {};
}

ScriptStep Buy(const Args& a) {
    const auto definition = Definition(a[1]);
    const std::optional<int> count = Int(a[2]);
    if (!definition || !count || *count < 1) return Fail("buy takes an item id and a count");
    const long long price = static_cast<long long>(definition->Price) * *count;
    // Too little gold is an ordinary outcome: it is logged and the step returns the same empty
    // result as a purchase, while malformed words fail the step.
    if (!Op::CurrentCharacter().CanPay(static_cast<int>(price))) {
        Log::Info("player: cannot pay " + Text(price));
        return {};
    }
    Op::RemoveGold(static_cast<int>(price));
    Op::AddItemInInventory(definition->MetaID, 0, *count, true);
    Log::Info("player: bought " + Text(*count) + " of " + definition->Name);
    return {};
}

ScriptStep Sell(const Args& a) {
    const auto definition = Definition(a[1]);
    const std::optional<int> count = Int(a[2]);
    if (!definition || !count || *count < 1) return Fail("sell takes an item id and a count");
    const std::optional<ItemContainer> item = Held(definition->MetaID, false);
    // The count is compared with one inventory entry, the first of that id. With two entries of 3
    // each, selling 5 is refused.
    if (!item || item->Count < *count) return Fail("not " + Text(*count) + " of " + a[1] + " held");
    const std::string what = definition->Name;
    auto done = [what] { Log::Info("player: sold " + what); };
    // Part of an entry is paid off by count and a whole entry is removed: of 5 held, selling 2
    // takes the first branch and selling 5 the second.
    if (*count < item->Count)
        Op::PayConsumeItem(item->UID, *count, done);
    else
        Op::RemoveFromInventory(item, done);
    // The halving is done per piece before multiplying, so an odd price loses its remainder for
    // each one: 3 pieces priced 15 bring 3 * 7 = 21 gold.
    Op::AddGold(*count * (definition->Price / 2));
    return {};
}

ScriptStep Equip(const Args& a) {
    const auto definition = Definition(a[1]);
    if (!definition) return Fail("no item " + a[1]);
    const std::optional<ItemContainer> item = Held(definition->MetaID, false);
    if (!item) return Fail("no " + a[1] + " in the inventory");
    // A missing slot word and one that is not a number look alike here, and both give the default
    // slot of the weapon or jewellery branch. The remaining item types ignore the slot.
    const std::optional<int> slot = a.size() > 2 ? Int(a[2]) : std::nullopt;
    switch (definition->MetaItemArchType) {
        case MetaItemArchType::Weapon:
            Op::SetWeaponToSlot(*item, slot.value_or(EquipSlot::FirstWeapon));
            break;
        case MetaItemArchType::Jewerly:
            Op::SetJewerly(*item, slot.value_or(EquipSlot::FirstJewellery));
            break;
        default:
            Op::SetItem(item, true);
            break;
    }
    return {};
}

// The item is looked up before any metal is counted or paid, so a line naming something not held
// costs nothing. An equipped item is preferred to one in the inventory.
ScriptStep Enchant(const Args& a) {
    const auto definition = Definition(a[1]);
    if (!definition) return Fail("no item " + a[1]);
    const std::optional<ItemContainer> item = Held(definition->MetaID);
    if (!item) return Fail("no " + a[1] + " held");
    // The blacksmith takes one piece of metal before each attempt.
    if (Op::CheckConsume(kMetalPieces) < 1) {
        Log::Info("player: no metal pieces to enchant with");
        return {};
    }
    Op::PayConsumeItem(kMetalPieces, 1, true);
    const std::string name = definition->Name;
    // The payment has already been made, so an unsuccessful attempt costs a piece too. Its outcome
    // is only logged and does not fail the step.
    Op::TryEnchant(*item, [name](bool success) {
        Log::Info("player: enchanting " + name + (success ? " succeeded" : " failed"));
    });
    return {};
}

ScriptStep Reward(const Args& a) {
    const std::optional<int> gold = Int(a[1]);
    const std::optional<int> exp = Int(a[2]);
    // Negative values must be refused here, since the cast of the experience to unsigned below
    // would turn them into huge amounts. Zero is allowed and skips that half: `reward 0 50` gives
    // experience only.
    if (!gold || !exp || *gold < 0 || *exp < 0) return Fail("reward takes gold and experience");
    if (*gold > 0) Op::AddGold(*gold);
    if (*exp > 0) Op::AddExp(static_cast<std::uint32_t>(*exp), true);
    return {};
}

ScriptStep Die(const Args& a) {
    // Only the exact word `fall` gives 1; no word, or a different one, gives 0.
    const int cause = a.size() > 1 && a[1] == "fall" ? 1 : 0;
    Op::SendDead(cause, [] { Log::Info("player: death stored"); });
    // The death window's return: the penalty, then up again at the last check point.
    Op::DeathPenalty();
    Op::SendDead(-1, [] { Log::Info("player: alive again"); });
    return {};
}

// The value a check names, as text; none for an unknown name.
std::optional<std::string> Observe(const Args& a) {
    const CharInfo& c = Op::CurrentCharacter();
    const std::string& what = a[0];
    if (what == "name") return c.Name;
    if (what == "gold") return Text(c.GetGold());
    if (what == "level") return Text(Op::CharacterCalcr().Characteristics.Level);
    if (what == "exp") return Text(c.CurrentExp);
    if (what == "free-points") return Text(c.FreePoints);
    if (what == "hand") return Text(c.CWSlot);
    if (what == "health") return Text(Op::CurrentHealthPercent);
    // Keys are joined by underscores, so 3 and 7 read `3_7`, whereas the spell lists below use
    // commas. An empty list gives empty text, not `none`.
    if (what == "known") {
        std::string text;
        for (int k : Op::weKnowCP) text += (text.empty() ? "" : "_") + Text(k);
        return text;
    }
    if (what == "spells" || what == "attuned") {
        std::vector<int> ids = c.CharacterSpells;
        if (what == "attuned") ids.assign(c.AttunedSpells.begin(), c.AttunedSpells.end());
        std::string text;
        for (int id : ids) text += (text.empty() ? "" : ",") + Text(id);
        return text;
    }
    // Reads `kept` when the flag agrees with the present ability to block, whether both are true
    // or both false.
    if (what == "shield-rule")
        return std::string(Op::shieldStatAdded == Op::CanBlockShield() ? "kept" : "broken");
    // An id without a definition reads `none`, which keeps it apart from a known item with a count
    // of 0.
    if (what == "count" && a.size() == 3) {
        const auto definition = Definition(a[1]);
        return definition ? Text(Op::CheckConsume(definition->MetaID)) : "none";
    }
    if (what == "enchant" && a.size() == 3) {
        const auto definition = Definition(a[1]);
        const auto item = definition ? Held(definition->MetaID) : std::nullopt;
        return item ? Text(item->State) : "none";
    }
    if (what == "slot" && a.size() == 3) {
        const std::optional<int> slot = Int(a[1]);
        // The slot must be validated before it indexes the array. An invalid one returns nothing,
        // so Check reports it as an unknown check, while a valid but empty slot reads `none`.
        if (!slot || !EquipSlot::IsValid(*slot)) return std::nullopt;
        const auto& item = c.Equiped[static_cast<size_t>(*slot)];
        return item ? Text(item->MetaID()) : "none";
    }
    // The callback writes to a local by reference, which works because GetStatusDead answers
    // before it returns when offline. If no answer comes, the text stays `none`. The stored
    // position below is read the same way.
    if (what == "stored-dead") {
        std::string got = "none";
        PlayerSaveHandler::GetStatusDead(c.GUID, [&got](int v) { got = Text(v); });
        return got;
    }
    if (what == "look" && a.size() == 3) {
        // The appearance string stored with the named character.
        for (const CharacterSlot& slot : PlayerEntity::LocalData().record().CharacterSlots)
            if (slot.CharacterName == a[1]) return slot.CharacterWrapperData;
        return "none";
    }
    if (what == "stored-position") {
        std::string got = "none";
        PlayerSaveHandler::GetPosition(
            c.GUID, [&got](int scene, const std::string& pos) { got = Text(scene) + ":" + pos; });
        return got;
    }
    return std::nullopt;
}

// The comparison is between texts, so a gold of 7 does not match an expected `07`.
ScriptStep Check(const Args& a) {
    const std::optional<std::string> got = Observe(a);
    if (!got) return Fail("unknown check '" + a[0] + "'");
    const std::string what = a.size() == 3 ? a[0] + " " + a[1] : a[0];
    if (*got != a.back()) return Fail(what + " is " + *got + ", expected " + a.back());
    Log::Info("player: " + what + " = " + *got);
    return {};
}

// Returns empty text for an acceptable line and the complaint otherwise. Sizes include the check's
// own name: `gold 50` is 2 and `slot 0 none` is 3. A new check has to be added both here and in
// Observe.
std::string CheckArgs(const Args& a) {
    static const std::vector<std::string> two = {
        "name",   "gold",  "level",       "exp",         "free-points",    "hand",
        "health", "known", "shield-rule", "stored-dead", "stored-position", "spells",
        "attuned"};
    static const std::vector<std::string> three = {"count", "enchant", "slot", "look"};
    for (const auto& n : two)
        if (a[0] == n) return a.size() == 2 ? "" : "player-check " + n + " takes one value";
    for (const auto& n : three)
        if (a[0] == n) return a.size() == 3 ? "" : "player-check " + n + " takes a key and a value";
    return "unknown player-check '" + a[0] + "'";
}

// The limits count the values after the command word, so `create` with 1 to 2 accepts a name and
// an optional class.
struct Command {
    const char* name;
    size_t minArgs, maxArgs;
    ScriptStep (*run)(const Args&);
};

constexpr Command kCommands[] = {
    {"create", 1, 2, Create}, {"enter", 1, 1, Enter}, {"buy", 2, 2, Buy},
    {"sell", 2, 2, Sell},     {"equip", 1, 2, Equip}, {"enchant", 1, 1, Enchant},
    {"reward", 2, 2, Reward}, {"die", 0, 1, Die},
};

}  // namespace

// Without a script driver nothing is registered. The commands outside the table (unequip, swap,
// checkpoint) are spelled out in both functions below, one running them and one checking their
// word count, so a change to one needs the other.
void RegisterPlayerScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register(
        "player", 1, 3,
        [](const Args& a) -> ScriptStep {
            // The commands play offline, on the profile's own record.
            PlayerSaveHandler::OFFLINE = true;
            for (const Command& c : kCommands)
                if (a[0] == c.name) return c.run(a);
            if (a[0] == "unequip") {
                const std::optional<int> slot = Int(a[1]);
                if (!slot) return Fail("unequip takes a slot");
                Op::UnequipItem(*slot);
                return {};
            }
            if (a[0] == "swap") {
                Op::WantSwapWeapon();
                return {};
            }
            if (a[0] == "checkpoint") {
                const std::optional<int> key = Int(a[1]);
                if (!key) return Fail("checkpoint takes a key");
                Op::SetLstChkPoint(*key);
                Op::CheckSendKcps(*key);
                return {};
            }
            return Fail("unknown command '" + a[0] + "'");
        },
        [](const Args& a) -> std::string {
            for (const Command& c : kCommands)
                if (a[0] == c.name)
                    return a.size() - 1 >= c.minArgs && a.size() - 1 <= c.maxArgs
                               ? ""
                               : "player " + a[0] + " takes " + Text(c.minArgs) + " to " +
                                     Text(c.maxArgs) + " values";
            if (a[0] == "unequip" || a[0] == "checkpoint")
                return a.size() == 2 ? "" : "player " + a[0] + " takes one value";
            if (a[0] == "swap") return a.size() == 1 ? "" : "player swap takes no value";
            return "unknown player command '" + a[0] + "'";
        });
    driver->Register(
        "player-check", 2, 3,
        [](const Args& a) -> ScriptStep {
            // Must precede Check: online, the stored-value reads would answer later, after the
            // locals their callbacks write to are gone.
            PlayerSaveHandler::OFFLINE = true;
            return Check(a);
        },
        CheckArgs);
}

}  // namespace tharnvale
