#pragma once
// Item definitions: the shared, read-only description of an item kind. Weapons are plain
// MetaItemObject entries; the subclasses describe wear, jewellery, consumables, quest items,
// resources and recipes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/enum_names.h"
#include "game/data/json/json_fields.h"
#include "game/data/model/item_stats.h"

namespace tharnvale {

class MetaItemObject {
public:
    explicit MetaItemObject(std::uint32_t id = 0) : MetaID(id) {}
    virtual ~MetaItemObject() = default;

    std::vector<int> CustomAdditiveStats;
    std::vector<int> CustomAdditiveStatsValue;
    std::vector<int> CustomBaseStats;
    std::vector<int> CustomBonusEffects;
    std::vector<int> CustomBonusEffectValue;
    // On a weapon: a shield may be carried with it.
    bool CustomMark = false;
    std::vector<int> CustomRequirment;
    std::vector<int> CustomRequirmentValue;
    std::string Description = "No Description";
    std::string TypeName = "NoItemType";
    tharnvale::EnchantType EnchantType = EnchantType::PhysicalWeapon;
    // On a shield the share of a blocked hit's damage it takes away; on jewellery 8 marks a ring.
    float ExcliseveAdditiveStats = 0;
    // On a shield the guard value set against the attacker's disbalance.
    int ExcliseveAdditiveStatsValue = 0;
    std::string IconAtlas;
    std::string IconName = "Empty";
    std::uint32_t MetaID;
    tharnvale::MetaItemArchType MetaItemArchType = MetaItemArchType::Weapon;
    std::string MetaItemType;
    std::string Name = "NoName";
    // Pool template ids: a weapon uses [0], wear [gender], a shield [0] and [1] for the effect
    // where a blocked hit lands.
    std::vector<int> PrefabIds;
    int Price = 0;
    bool StackableInInventory = false;

    // The stored arrays as they are.
    ItemStats GetStats() const;
    // The same with the enchant bonus of `enchanted` levels applied; the stored arrays stay as
    // they are.
    ItemStats GetStats(int enchanted) const;
    const std::vector<int>& GetRequire() const { return CustomRequirment; }
    const std::vector<int>& GetRequireValue() const { return CustomRequirmentValue; }

    // The definition's class as data files name it ("MetaWearObject", ...).
    virtual std::string_view ClassName() const { return "MetaItemObject"; }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("MetaID", s.MetaID);
        v("Name", s.Name);
        v("Description", s.Description);
        v("TypeName", s.TypeName);
        v("MetaItemType", s.MetaItemType);
        v("MetaItemArchType", s.MetaItemArchType);
        v("EnchantType", s.EnchantType);
        v("CustomAdditiveStats", s.CustomAdditiveStats);
        v("CustomAdditiveStatsValue", s.CustomAdditiveStatsValue);
        v("CustomBaseStats", s.CustomBaseStats);
        v("CustomBonusEffects", s.CustomBonusEffects);
        v("CustomBonusEffectValue", s.CustomBonusEffectValue);
        v("CustomMark", s.CustomMark);
        v("CustomRequirment", s.CustomRequirment);
        v("CustomRequirmentValue", s.CustomRequirmentValue);
        v("ExcliseveAdditiveStats", s.ExcliseveAdditiveStats);
        v("ExcliseveAdditiveStatsValue", s.ExcliseveAdditiveStatsValue);
        v("IconAtlas", s.IconAtlas);
        v("IconName", s.IconName);
        v("PrefabIds", s.PrefabIds);
        v("Price", s.Price);
        v("StackableInInventory", s.StackableInInventory);
    }

    virtual void Read(FieldReader& reader) { Fields(*this, reader); }
    virtual void Write(FieldWriter& writer) const { Fields(*this, writer); }
};

class MetaWearObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    int PrefabForFemaleAvatar = -1;
    int PrefabForMaleAvatar = -1;
    // Editor vocabulary only: the slot comes from the body-side wear object.
    tharnvale::WearType WearType = WearType::Helmet;

    std::string_view ClassName() const override { return "MetaWearObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("PrefabForFemaleAvatar", s.PrefabForFemaleAvatar);
        v("PrefabForMaleAvatar", s.PrefabForMaleAvatar);
        v("WearType", s.WearType);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

class MetaJewerlyObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    tharnvale::JewerlyType JewerlyType = JewerlyType::Ring;

    std::string_view ClassName() const override { return "MetaJewerlyObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("JewerlyType", s.JewerlyType);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

class MetaConsumablesObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    tharnvale::ConsumableType ConsumableType = ConsumableType::Arrows;

    std::string_view ClassName() const override { return "MetaConsumablesObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("ConsumableType", s.ConsumableType);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

class MetaQuestObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    int QuestIdItem = 0;

    std::string_view ClassName() const override { return "MetaQuestObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("QuestIdItem", s.QuestIdItem);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

class MetaResourcesObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    int ResourceId = 0;

    std::string_view ClassName() const override { return "MetaResourcesObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("ResourceId", s.ResourceId);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

class MetaRecepiesObject : public MetaItemObject {
public:
    using MetaItemObject::MetaItemObject;

    std::vector<int> countMetaResourcesObjects;
    // Data files name the resources by item id; the item storage links the definitions once
    // every item is read (an unknown id or a non-resource leaves an empty entry).
    std::vector<std::uint32_t> MetaResourcesObjectIds;
    std::vector<std::shared_ptr<const MetaResourcesObject>> MetaResourcesObjects;
    tharnvale::RecepiesType RecepiesType = RecepiesType::FiftyFifty;

    std::string_view ClassName() const override { return "MetaRecepiesObject"; }
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        MetaItemObject::Fields(s, v);
        v("countMetaResourcesObjects", s.countMetaResourcesObjects);
        v("MetaResourcesObjects", s.MetaResourcesObjectIds);
        v("RecepiesType", s.RecepiesType);
    }
    void Read(FieldReader& reader) override { Fields(*this, reader); }
    void Write(FieldWriter& writer) const override { Fields(*this, writer); }
};

// One definition from its JSON object; "Class" picks the kind (a weapon when absent) and
// "MetaID" is required.
std::shared_ptr<MetaItemObject> ReadMetaItem(const Json& j);
void WriteMetaItem(Json& j, const MetaItemObject& item);

}  // namespace tharnvale
