#pragma once
// The offline account record: every character of a player who plays offline, kept under
// "PlayerDataVELKOR" as Base64 of the UTF-8 bytes of its JSON text. The character fields
// hold the same values as the database's character node, mostly as decimal text.

#include <string>
#include <vector>

#include "game/base/sh.h"

namespace tharnvale {

// A pair of texts: every keyed list of the account record.
struct KeyValSlot {
    std::string key;
    std::string value;

    bool operator==(const KeyValSlot&) const = default;

    template <class Self, class F>
    static void Fields(Self& self, F&& field) {
        field("key", self.key);
        field("value", self.value);
    }
};

// One stored character. Default-constructed it is the never-set record (texts empty, lists
// empty, numbers 0); NewCharacterSlot gives the values of a newly created character.
struct CharacterSlot {
    std::string key;  // the character's GUID
    std::string atnsps;
    std::vector<int> Characteristics;
    std::string CharacterName;
    std::string CharacterWrapperData;  // the appearance string
    std::string chGold;
    std::string CWSlot;
    std::vector<KeyValSlot> Equiped;  // entry n: {"n", item string or "-1"}
    std::vector<std::string> slotsEq;
    std::string gsps;
    std::string Exp;
    std::string Fp;
    std::string LC;
    std::string pg;
    std::vector<KeyValSlot> Inventory;  // {unique id, item string}
    std::string Level;
    std::string ttc;  // never read
    int dead = 0;
    int scene = 0;
    std::string pos;
    int hp = 0;
    std::string kncp;
    std::string bosses;

    bool operator==(const CharacterSlot&) const = default;

    template <class Self, class F>
    static void Fields(Self& self, F&& field) {
        field("key", self.key);
        field("atnsps", self.atnsps);
        field("Characteristics", self.Characteristics);
        field("CharacterName", self.CharacterName);
        field("CharacterWrapperData", self.CharacterWrapperData);
        field("chGold", self.chGold);
        field("CWSlot", self.CWSlot);
        field("Equiped", self.Equiped);
        field("slotsEq", self.slotsEq);
        field("gsps", self.gsps);
        field("Exp", self.Exp);
        field("Fp", self.Fp);
        field("LC", self.LC);
        field("pg", self.pg);
        field("Inventory", self.Inventory);
        field("Level", self.Level);
        field("ttc", self.ttc);
        field("dead", self.dead);
        field("scene", self.scene);
        field("pos", self.pos);
        field("hp", self.hp);
        field("kncp", self.kncp);
        field("bosses", self.bosses);
    }
};

struct AccountData {
    std::string MainGUID;  // never set, never read
    // Opens with the reserved entry, then {GUID, name} per character in creation order.
    std::vector<KeyValSlot> AccountSlots{
        {std::string(SH::NetRootPath::Reserved), std::string(SH::NetRootPath::Reserved)}};
    std::vector<CharacterSlot> CharacterSlots;
    CharacterSlot CurrentCharacter;  // never set, never read

    bool operator==(const AccountData&) const = default;

    template <class Self, class F>
    static void Fields(Self& self, F&& field) {
        field("MainGUID", self.MainGUID);
        field("AccountSlots", self.AccountSlots);
        field("CharacterSlots", self.CharacterSlots);
        field("CurrentCharacter", self.CurrentCharacter);
    }
};

}  // namespace tharnvale
