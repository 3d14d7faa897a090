/*
 * Checks the loaded game data against itself and against the asset catalog, and returns what does
 * not fit as a list of problems, each with a file, a path to the field and a message. One Checker
 * runs a fixed sequence of checks that append to a shared list, so a problem never stops the ones
 * after it. The template check fills the set of usable template ids that later checks consult. A
 * storage that is absent is reported at the start, and the check devoted to it then does nothing.
 */
#include "game/data/content/content_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "game/base/sound_keys.h"
#include "game/data/enum_names.h"
#include "game/data/index_vocabulary.h"
#include "game/data/storages/data_manager.h"

namespace tharnvale {
namespace {

std::string FileOf(std::string_view asset) {
    return std::string(DataManager::prefix) + std::string(asset) + std::string(DataManager::suffix);
}

// Builds slash-separated paths step by step: At("/Items", 3) gives "/Items/3", and
// At("/Items/3/PrefabIds", 0) gives "/Items/3/PrefabIds/0". Indexes count from 0, as in the data
// arrays.
std::string At(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

// Good for a single run: it keeps references to the data and the catalog, which must outlive it,
// and hands its problem list away at the end.
class Checker {
public:
    Checker(const GameData& data, const AssetCatalog& assets) : d_(data), assets_(assets) {}

    std::vector<ContentProblem> Run() {
        CheckLoaded();
        // Has to stay ahead of the checks below that look up template ids. Run later, it would
        // leave validTemplates_ empty for them and each mandatory template reference would be
        // reported as unknown.
        CheckTemplates();
        CheckItems();
        CheckSpells();
        CheckHairAndHeadObjects();
        CheckBalance();
        CheckView();
        CheckAttacks();
        CheckNpcs();
        CheckLayouts();
        CheckLocations();
        CheckSounds();
        // problems_ is a member, so returning it plainly would copy the list; the move hands it
        // over and leaves the Checker spent.
        return std::move(problems_);
    }

private:
    void Report(std::string_view asset, std::string field, std::string message) {
        problems_.push_back({FileOf(asset), std::move(field), std::move(message)});
    }

    // An id counts only if CheckTemplates accepted it, so a reference to a template that exists
    // but was rejected there is reported as well. If the template storage is absent, no id is
    // valid.
    bool IsTemplate(int id) const { return validTemplates_.count(id) > 0; }
    // Without an item storage the answer is false for any id, so item references elsewhere in the
    // data are reported in addition to the absent storage.
    bool IsItem(std::uint32_t id) const {
        return d_.MetaItemStorage && d_.MetaItemStorage->GetMetaItem(id) != nullptr;
    }
    // A spell's id is its position in Spells: with 12 spells the valid ids are 0 to 11. The sign
    // is tested before the cast because a negative int would turn into a huge size_t.
    bool IsSpell(int id) const {
        return d_.SpellsStorage && id >= 0 &&
               static_cast<size_t>(id) < d_.SpellsStorage->Spells.size();
    }

    void Template(std::string_view asset, const std::string& field, int id) {
        if (!IsTemplate(id))
            Report(asset, field, "unknown object template id " + std::to_string(id));
    }
    // -1 (and 0, which the body treats alike) stand for "nothing" in the bare-part table.
    void OptionalTemplate(std::string_view asset, const std::string& field, int id) {
        if (id != None && id != 0) Template(asset, field, id);
    }
    // An empty name passes as "no template". A field that must have one needs its own test for
    // emptiness, as CheckView does for the summon sign.
    void NamedTemplate(std::string_view asset, const std::string& field, const std::string& name) {
        if (!name.empty() && !assets_.TemplateExists(name))
            Report(asset, field, "no template '" + name + "'");
    }
    void Item(std::string_view asset, const std::string& field, std::uint32_t id) {
        if (!IsItem(id)) Report(asset, field, "unknown item id " + std::to_string(id));
    }
    void Items(std::string_view asset, const std::string& field,
               const std::vector<std::uint32_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) Item(asset, At(field, i), ids[i]);
    }
    void Spell(std::string_view asset, const std::string& field, int id) {
        if (!IsSpell(id)) Report(asset, field, "unknown spell id " + std::to_string(id));
    }
    // For lists that belong together entry by entry. The report goes to the first list's field and
    // names the other one, for instance "has 3 entries but LootIds has 2"; the loops over the
    // entries still run on whatever is there.
    template <class A, class B>
    void SameLength(std::string_view asset, const std::string& field, const A& a, const B& b,
                    const char* other) {
        if (a.size() != b.size())
            Report(asset, field,
                   "has " + std::to_string(a.size()) + " entries but " + other + " has " +
                       std::to_string(b.size()));
    }
    // Demands exactly n entries, so surplus ones are reported too; AtLeast below accepts any
    // surplus.
    template <class A>
    void Length(std::string_view asset, const std::string& field, const A& a, size_t n) {
        if (a.size() != n)
            Report(asset, field,
                   "needs " + std::to_string(n) + " entries, has " + std::to_string(a.size()));
    }
    template <class A>
    void AtLeast(std::string_view asset, const std::string& field, const A& a, size_t n) {
        if (a.size() < n)
            Report(asset, field,
                   "needs at least " + std::to_string(n) + " entries, has " +
                       std::to_string(a.size()));
    }

    // These reports leave the field path empty because they concern a whole file rather than a
    // place in it.
    void CheckLoaded() {
        const std::pair<bool, std::string_view> storages[] = {
            {d_.MetaItemStorage != nullptr, DataManager::assetMetaitemStoragePath},
            {d_.SpellsStorage != nullptr, DataManager::assetSpellsStoragePath},
            {d_.HairStorage != nullptr, DataManager::assetHairStoragePath},
            {d_.SpecialStorage != nullptr, DataManager::assetSpecialStoragePath},
            {d_.SubjectEntityStorage != nullptr, DataManager::assetSubjectEntitiesStoragePath},
            {d_.CharacterBalance != nullptr, DataManager::assetCharacterBalanceStoragePath},
            {d_.CharacterViewData != nullptr, DataManager::assetCharacterViewStoragePath},
            {d_.CharacterInfoAttack != nullptr, DataManager::assetCharacterAttackInfoStoragePath},
            {d_.NPCConstructor != nullptr, DataManager::assetConstructorNPCPath},
            {d_.NPCB != nullptr, DataManager::assetLayoutNPCPath},
            {d_.SceneLocationData != nullptr, DataManager::assetSceneLocationInfoStoragePath},
            {d_.AudioContainer != nullptr, DataManager::assetAudioContainerStoragePath},
        };
        for (const auto& [loaded, asset] : storages)
            if (!loaded) Report(asset, "", "not loaded");
    }

    // A template id is a position in ObjectPathes, and the SubjectEntity in the template must
    // carry that same number. If the template at position 5 carries ID 7, it is reported here and
    // 5 does not become valid, so fields that refer to 5 are reported later too.
    void CheckTemplates() {
        if (!d_.SubjectEntityStorage) return;
        const auto asset = DataManager::assetSubjectEntitiesStoragePath;
        const auto& paths = d_.SubjectEntityStorage->ObjectPathes;
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::string field = At("/ObjectPathes", i);
            if (!assets_.TemplateExists(paths[i])) {
                Report(asset, field, "no template '" + paths[i] + "'");
                // A missing template has no pool id either; going on would add a second,
                // misleading report for the same entry.
                continue;
            }
            const auto id = assets_.PoolId(paths[i]);
            if (!id) {
                // No pool id has two possible causes. An error text means the template failed to
                // build; an empty one leaves the absent SubjectEntity as the explanation.
                const std::string why = assets_.BuildError(paths[i]);
                Report(asset, field,
                       why.empty() ? "template '" + paths[i] + "' has no SubjectEntity at its root"
                                   : "template '" + paths[i] + "' does not build: " + why);
            } else if (*id != static_cast<int>(i))
                Report(asset, field,
                       "template '" + paths[i] + "' carries ID " + std::to_string(*id) +
                           ", not its position " + std::to_string(i));
            else
                validTemplates_.insert(*id);
        }
    }

    void CheckItems() {
        if (!d_.MetaItemStorage) return;
        const auto asset = DataManager::assetMetaitemStoragePath;
        const auto& items = d_.MetaItemStorage->Items;
        std::set<std::uint32_t> seen;
        for (size_t i = 0; i < items.size(); ++i) {
            const MetaItemObject& item = *items[i];
            const std::string base = At("/Items", i);
            // The insertion fails only from the second occurrence on, so the report points at the
            // later item and not at the one that wins.
            if (!seen.insert(item.MetaID).second)
                Report(asset, base + "/MetaID",
                       "item id " + std::to_string(item.MetaID) + " is used twice; the first wins");
            Length(asset, base + "/CustomBaseStats", item.CustomBaseStats, 2);
            Length(asset, base + "/CustomAdditiveStatsValue", item.CustomAdditiveStatsValue,
                   AdditiveStat::Count);
            SameLength(asset, base + "/CustomBonusEffectValue", item.CustomBonusEffectValue,
                       item.CustomBonusEffects, "CustomBonusEffects");
            // Values are checked over the effects' own length, so a differing number of bonus
            // values cannot lead this loop past the end of a list.
            for (size_t j = 0; j < item.CustomBonusEffects.size(); ++j) {
                const int c = item.CustomBonusEffects[j];
                if (c < 0 || c >= Characteristic::Count)
                    Report(asset, At(base + "/CustomBonusEffects", j),
                           "characteristic " + std::to_string(c) + " does not exist");
            }
            for (size_t j = 0; j < item.CustomAdditiveStats.size(); ++j)
                if (!EnumFromInt<BonusFromWear>(item.CustomAdditiveStats[j]))
                    Report(asset, At(base + "/CustomAdditiveStats", j),
                           std::to_string(item.CustomAdditiveStats[j]) + " is not a bonus code");
            for (size_t j = 0; j < item.PrefabIds.size(); ++j)
                Template(asset, At(base + "/PrefabIds", j), item.PrefabIds[j]);
            const auto* wear = dynamic_cast<const MetaWearObject*>(&item);
            // The minimum number of prefabs depends on the kind of item: one for a weapon, one for
            // each gender for wear. Other kinds may have none, though any id they do list was
            // checked above.
            if (item.MetaItemArchType == MetaItemArchType::Weapon)
                AtLeast(asset, base + "/PrefabIds", item.PrefabIds, 1);
            if (wear) AtLeast(asset, base + "/PrefabIds", item.PrefabIds, Gender::Count);
            if (const auto* recipe = dynamic_cast<const MetaRecepiesObject*>(&item)) {
                SameLength(asset, base + "/countMetaResourcesObjects",
                           recipe->countMetaResourcesObjects, recipe->MetaResourcesObjectIds,
                           "MetaResourcesObjects");
                // MetaResourcesObjects holds the resolved counterparts of the ids, position by
                // position. The index is compared with its size before the slot is read, so a list
                // that is too short is reported in the same way as a null entry.
                for (size_t j = 0; j < recipe->MetaResourcesObjectIds.size(); ++j)
                    if (j >= recipe->MetaResourcesObjects.size() ||
                        !recipe->MetaResourcesObjects[j])
                        Report(asset, At(base + "/MetaResourcesObjects", j),
                               "item " + std::to_string(recipe->MetaResourcesObjectIds[j]) +
                                   " is not a known resource");
            }
        }
        // These ids come from code constants, so no field in the data would reveal that one is
        // gone. A missing item has no index either, which is why the report names the list as a
        // whole.
        const std::pair<std::uint32_t, const char*> fixed[] = {
            {FixedItem::HealingGrass, "the healing grass"},
            {FixedItem::MetalPieces, "the enchanting material"},
            {FixedItem::Bow, "the bow"},
            {FixedItem::Rapier, "the rapier"}};
        for (const auto& [id, what] : fixed)
            if (!IsItem(id))
                Report(asset, "/Items", "no item " + std::to_string(id) + " (" + what + ")");
    }

    void CheckSpells() {
        if (!d_.SpellsStorage) return;
        const auto asset = DataManager::assetSpellsStoragePath;
        const auto& spells = d_.SpellsStorage->Spells;
        for (size_t i = 0; i < spells.size(); ++i) {
            const MetaSpell& s = spells[i];
            const std::string base = At("/Spells", i);
            Length(asset, base + "/Costs", s.Costs, Resource::CostCount);
            // The three effect templates are mandatory: they go through Template and not
            // OptionalTemplate, so -1 is reported here as an unknown id.
            Template(asset, base + "/CastPrefabId", s.CastPrefabId);
            Template(asset, base + "/CollisedPrefabId", s.CollisedPrefabId);
            Template(asset, base + "/RealisePrefabId", s.RealisePrefabId);
            if (!EnumFromInt<SpellAnimType>(s.IndexAnimation))
                Report(asset, base + "/IndexAnimation",
                       std::to_string(s.IndexAnimation) + " is not a cast animation");
            // An empty list passes; only the codes present are compared with the weapon types.
            for (size_t j = 0; j < s.RequireType.size(); ++j)
                if (!EnumFromInt<WeaponType>(s.RequireType[j]))
                    Report(asset, At(base + "/RequireType", j),
                           std::to_string(s.RequireType[j]) + " is not a weapon type");
            for (size_t j = 0; j < s.SpellDefine.size(); ++j)
                SameLength(asset, At(base + "/SpellDefine", j) + "/iNumeric",
                           s.SpellDefine[j].iNumeric, s.SpellDefine[j].tNumeric, "tNumeric");
        }
    }

    void CheckHairAndHeadObjects() {
        if (d_.HairStorage) {
            const auto asset = DataManager::assetHairStoragePath;
            for (size_t i = 0; i < d_.HairStorage->Hairs.size(); ++i) {
                const MetaHair& h = d_.HairStorage->Hairs[i];
                // The position in Hairs is what an appearance stores as HrID, so inserting or
                // removing an entry in the middle shifts the hair of existing appearances. The
                // same holds for SpecialObjects below.
                Template(asset, At("/Hairs", i) + "/PrefabID", h.PrefabID);
                if (!Gender::IsValid(h.Gender))
                    Report(asset, At("/Hairs", i) + "/Gender", "gender must be 0 or 1");
            }
        }
        if (d_.SpecialStorage) {
            const auto asset = DataManager::assetSpecialStoragePath;
            for (size_t i = 0; i < d_.SpecialStorage->SpecialObjects.size(); ++i) {
                const MetaSpecialObject& s = d_.SpecialStorage->SpecialObjects[i];
                Template(asset, At("/SpecialObjects", i) + "/PrefabID", s.PrefabID);
                if (!Gender::IsValid(s.Gender))
                    Report(asset, At("/SpecialObjects", i) + "/Gender", "gender must be 0 or 1");
                // Slot 0 belongs to an appearance's FirstSpecial_ID and slot 1 to its
                // SecondSpecial_ID; CheckAppearance compares the two.
                if (s.Slot != 0 && s.Slot != 1)
                    Report(asset, At("/SpecialObjects", i) + "/Slot", "slot must be 0 or 1");
            }
        }
    }

    void CheckBalance() {
        if (!d_.CharacterBalance) return;
        const auto asset = DataManager::assetCharacterBalanceStoragePath;
        const CharacterBalanceStorage& b = *d_.CharacterBalance;
        AtLeast(asset, "/Base_Move_Speed", b.Base_Move_Speed, 3);
        AtLeast(asset, "/CharParameters", b.CharParameters, 6);
        // Runs over the entries that exist, whether or not the minimum above was met, so one pass
        // shows both a short list and malformed entries.
        for (size_t i = 0; i < b.CharParameters.size(); ++i)
            Length(asset, At("/CharParameters", i) + "/ResultValues",
                   b.CharParameters[i].ResultValues, CharacterParameter::ResultCount);
        Length(asset, "/ExpLvlUp", b.ExpLvlUp, 80);
        AtLeast(asset, "/ClassInfo", b.ClassInfo, 1);
        for (size_t i = 0; i < b.ClassInfo.size(); ++i) {
            const ClassInfo& c = b.ClassInfo[i];
            const std::string base = At("/ClassInfo", i);
            Items(asset, base + "/MetaItemIds", c.MetaItemIds);
            Items(asset, base + "/previewMetaIds", c.previewMetaIds);
            Items(asset, base + "/InvMetaItemsIds", c.InvMetaItemsIds);
            // The two lists are parallel, one C_InvMetaItemsIds entry for each item id. A class
            // with five inventory items and four such entries is reported on C_InvMetaItemsIds.
            SameLength(asset, base + "/C_InvMetaItemsIds", c.C_InvMetaItemsIds, c.InvMetaItemsIds,
                       "InvMetaItemsIds");
            for (size_t j = 0; j < c.LearnedSpells.size(); ++j)
                Spell(asset, At(base + "/LearnedSpells", j), c.LearnedSpells[j]);
            if (c.LearnedSpells.size() > static_cast<size_t>(AttunedSpellCount))
                Report(asset, base + "/LearnedSpells", "more spells than the six attuned places");
            Length(asset, base + "/CharCharacteristics/characterParameters",
                   c.CharCharacteristics.characterParameters, Characteristic::Count);
        }
    }

    // Shared by the character presets and the NPCs. A preset list passes the gender it stands for,
    // so a female entry among the male presets is reported; NPCs pass nullopt and need only a
    // gender that exists.
    void CheckAppearance(std::string_view asset, const std::string& base,
                         const CharacterWrapperData& w, std::optional<int> gender) {
        if (!Gender::IsValid(w.Gender) || (gender && w.Gender != *gender))
            Report(asset, base + "/Gender", "gender " + std::to_string(w.Gender) + " does not fit");
        // Only None means no hair. 0 is an ordinary index here and selects the first hair, unlike
        // in the bare-part table, where 0 also means nothing.
        if (w.HrID != None) {
            static const std::vector<MetaHair> kNoHair;
            // An absent storage is treated as an empty list, so a hair id that is set comes out as
            // unknown instead of reaching through a null pointer. The fallback is static so that
            // the reference stays valid.
            const auto& hairs = d_.HairStorage ? d_.HairStorage->Hairs : kNoHair;
            if (w.HrID < 0 || static_cast<size_t>(w.HrID) >= hairs.size())
                Report(asset, base + "/HrID", "unknown hair " + std::to_string(w.HrID));
            else if (hairs[static_cast<size_t>(w.HrID)].Gender != w.Gender)
                Report(asset, base + "/HrID", "hair of the other gender");
        }
        // The order of this array matters: the loop index doubles as the slot number that the
        // chosen head object must carry.
        const std::pair<int, const char*> specials[] = {{w.FirstSpecial_ID, "/FirstSpecial_ID"},
                                                        {w.SecondSpecial_ID, "/SecondSpecial_ID"}};
        for (int slot = 0; slot < 2; ++slot) {
            const auto [id, key] = specials[slot];
            if (id == None) continue;
            static const std::vector<MetaSpecialObject> kNoSpecials;
            const auto& list = d_.SpecialStorage ? d_.SpecialStorage->SpecialObjects : kNoSpecials;
            if (id < 0 || static_cast<size_t>(id) >= list.size())
                Report(asset, base + key, "unknown head object " + std::to_string(id));
            else if (list[static_cast<size_t>(id)].Slot != slot ||
                     list[static_cast<size_t>(id)].Gender != w.Gender)
                Report(asset, base + key, "head object of another slot or gender");
        }
        // Fewer weights than face shapes are accepted; only a surplus has no shape to act on.
        // Without the view storage there is nothing to compare with, and the test is skipped.
        if (d_.CharacterViewData &&
            w.BlendShapes.size() > d_.CharacterViewData->Default_Shapes.size())
            Report(asset, base + "/BlendShapes", "more weights than face shapes");
    }

    void CheckView() {
        if (!d_.CharacterViewData) return;
        const auto asset = DataManager::assetCharacterViewStoragePath;
        const CharacterViewDataStorage& v = *d_.CharacterViewData;
        Template(asset, "/LootPreviewPrefab", v.LootPreviewPrefab);
        Length(asset, "/Characters", v.Characters, Gender::Count);
        for (size_t i = 0; i < v.Characters.size(); ++i)
            Template(asset, At("/Characters", i), v.Characters[i]);
        // The outer index is the gender and the inner one the wear slot, so both lengths are
        // exact. The ids inside may stand for nothing, which is why they go through
        // OptionalTemplate.
        Length(asset, "/Default_Wears", v.Default_Wears, Gender::Count);
        for (size_t g = 0; g < v.Default_Wears.size(); ++g) {
            const auto& ids = v.Default_Wears[g].defaultItemIds;
            const std::string base = At("/Default_Wears", g) + "/defaultItemIds";
            Length(asset, base, ids, EquipSlot::WearCount);
            for (size_t s = 0; s < ids.size(); ++s) OptionalTemplate(asset, At(base, s), ids[s]);
        }
        for (size_t i = 0; i < v.BodySegments.size(); ++i) {
            const std::string base = At("/BodySegments", i) + "/segmentMF";
            Length(asset, base, v.BodySegments[i].segmentMF, Gender::Count);
            // Unlike the default wears, a body segment must name a real template for each gender;
            // -1 is reported here.
            for (size_t g = 0; g < v.BodySegments[i].segmentMF.size(); ++g)
                Template(asset, At(base, g), v.BodySegments[i].segmentMF[g]);
        }
        AtLeast(asset, "/MaleCharacterPresets", v.MaleCharacterPresets, 1);
        AtLeast(asset, "/FemaleCharacterPresets", v.FemaleCharacterPresets, 1);
        for (size_t i = 0; i < v.MaleCharacterPresets.size(); ++i)
            CheckAppearance(asset, At("/MaleCharacterPresets", i), v.MaleCharacterPresets[i],
                            Gender::Male);
        for (size_t i = 0; i < v.FemaleCharacterPresets.size(); ++i)
            CheckAppearance(asset, At("/FemaleCharacterPresets", i), v.FemaleCharacterPresets[i],
                            Gender::Female);
        NamedTemplate(asset, "/MarkPrefabSummon", v.MarkPrefabSummon);
        // NamedTemplate lets an empty name through, so the mandatory summon sign needs this second
        // test. The two never fire together.
        if (v.MarkPrefabSummon.empty())
            Report(asset, "/MarkPrefabSummon", "no summon-sign template");
        if (v.HumanSkinTexture.height() < 4)
            Report(asset, "/HumanSkinTexture", "the skin-tone strip needs at least 4 rows");
    }

    // A segment's swing runs for its Duration and arms the weapon only inside it: a window
    // opening at or after the end never hits, one closing after it is cut short.
    void CheckHit(std::string_view asset, const std::string& base, const HitInfo& hit) {
        // A hit may be silent, so an empty key passes. Without a sound list the test is skipped,
        // as otherwise each hit with a sound would repeat what CheckLoaded has already said.
        if (!hit.SoundKey.empty() && d_.AudioContainer && !d_.AudioContainer->Has(hit.SoundKey))
            Report(asset, base + "/SoundKey", "no sound '" + hit.SoundKey + "'");
        for (size_t k = 0; k < hit.HSegments.size(); ++k) {
            const HitSegment& s = hit.HSegments[k];
            // With a Duration of 0.8, a window of 0.3 to 0.8 passes because closing exactly at the
            // end is allowed. A window of 0.8 to 0.8 is reported because it opens at the end, and
            // 0.3 to 1.0 because it closes after it.
            if (s.CollisionTime < s.Duration && s.EndCollisionTime <= s.Duration) continue;
            Report(asset, At(base + "/HSegments", k),
                   "the hit window " + Number(s.CollisionTime) + ".." + Number(s.EndCollisionTime) +
                       " s does not lie within the segment's " + Number(s.Duration) + " s");
        }
    }

    // Used for the weapon move sets and for an NPC's own attack record alike, so a rule added here
    // applies to both. Only the combo is a list with a minimum; the sprint and dodge attacks are
    // single hits.
    void CheckAttack(std::string_view asset, const std::string& base, const AttackInfo& info) {
        AtLeast(asset, base + "/ComboHits", info.ComboHits, 1);
        for (size_t j = 0; j < info.ComboHits.size(); ++j)
            CheckHit(asset, At(base + "/ComboHits", j), info.ComboHits[j]);
        CheckHit(asset, base + "/SprintAttack", info.SprintAttack);
        CheckHit(asset, base + "/DodgeAttack", info.DodgeAttack);
    }

    void CheckAttacks() {
        if (!d_.CharacterInfoAttack) return;
        const auto asset = DataManager::assetCharacterAttackInfoStoragePath;
        const CharacterAttackInfoStorage& a = *d_.CharacterInfoAttack;
        // Both tables have one entry for each move set, so adding a move set means extending both.
        Length(asset, "/AnimationWeaponMoveSet", a.AnimationWeaponMoveSet, MoveSet::Count);
        Length(asset, "/AttacksInfo", a.AttacksInfo, MoveSet::Count);
        for (size_t i = 0; i < a.AttacksInfo.size(); ++i)
            CheckAttack(asset, At("/AttacksInfo", i), a.AttacksInfo[i]);
    }

    void CheckNpcs() {
        if (!d_.NPCConstructor) return;
        const auto asset = DataManager::assetConstructorNPCPath;
        const auto& npcs = d_.NPCConstructor->NPC;
        std::set<std::string> keys;
        for (size_t i = 0; i < npcs.size(); ++i) {
            const NPCData& n = npcs[i];
            const std::string base = At("/NPC", i);
            if (n.Key.empty()) Report(asset, base + "/Key", "an NPC template needs a key");
            // An empty key goes into the set like any other: the second NPC without a key gets
            // this report on top of the one above.
            if (!keys.insert(n.Key).second)
                Report(asset, base + "/Key", "key '" + n.Key + "' is used twice; the first wins");
            Template(asset, base + "/ID", n.ID);
            CheckBrain(asset, base, n);
            if (n.EquipedWeapon) {
                Item(asset, base + "/WeaponID", n.WeaponID);
                // The IsItem test also protects the line below: it is true only if the storage
                // exists and GetMetaItem returns an item. An unknown id has already been reported
                // by Item.
                if (IsItem(n.WeaponID) &&
                    d_.MetaItemStorage->GetMetaItem(n.WeaponID)->MetaItemArchType !=
                        MetaItemArchType::Weapon)
                    Report(asset, base + "/WeaponID",
                           "item " + std::to_string(n.WeaponID) + " is not a weapon");
            }
            Items(asset, base + "/WearIds", n.WearIds);
            Items(asset, base + "/LootIds", n.LootIds);
            // Counts and chances run parallel to LootIds: three loot items need three counts and
            // three chances.
            SameLength(asset, base + "/LootCount", n.LootCount, n.LootIds, "LootIds");
            SameLength(asset, base + "/LootChances", n.LootChances, n.LootIds, "LootIds");
            Length(asset, base + "/Defence", n.Defence, 3);
            // Index 2 is the balance maximum. Disbalansirovanie returns 0 for a maximum of 0 or
            // less, so hits on such an NPC would have no stagger factor.
            if (n.DefenceAt(2) < 1)
                Report(asset, base + "/Defence", "a balance maximum below 1 can never stagger");
            Length(asset, base + "/GoldReward", n.GoldReward, 2);
            AtLeast(asset, base + "/Base_Move_Speed", n.Base_Move_Speed, 2);
            NamedTemplate(asset, base + "/ParticleAfterDeath", n.ParticleAfterDeath);
            // The appearance is examined only if one of the flags is set; otherwise WrapperData
            // may hold anything without a report.
            if (n.canRecieveWrapperData || n.canReinitWrapper)
                CheckAppearance(asset, base + "/WrapperData", n.WrapperData, std::nullopt);
            // The two names differ only in the case of the first letter: CustomAttackInfo is the
            // flag and customAttackInfo the record. A record that is present is checked below even
            // if the flag is off.
            if (n.CustomAttackInfo && !n.customAttackInfo)
                Report(asset, base + "/customAttackInfo", "CustomAttackInfo is set but empty");
            if (n.customAttackInfo)
                CheckAttack(asset, base + "/customAttackInfo", *n.customAttackInfo);
            // Having no special attacks is fine for an NPC in general; CheckBoss decides which
            // models need them.
            if (n.specialInfo)
                for (size_t j = 0; j < n.specialInfo->ComboHits.size(); ++j)
                    CheckHit(asset, At(base + "/specialInfo/ComboHits", j),
                             n.specialInfo->ComboHits[j]);
        }
        // Looked up by key like the templates named in the layouts, so renaming either of them in
        // the data brings up a report here.
        for (const char* companion : {"_ComXX", "_ComX"})
            if (!d_.NPCConstructor->Find(companion))
                Report(asset, "/NPC",
                       std::string("no template '") + companion + "' (a boss companion)");
    }

    // A template without a behaviour model makes an NPC that never moves; a mage casts three
    // fixed spells, the two ranged ones only at squared distances above 15.
    void CheckBrain(std::string_view asset, const std::string& base, const NPCData& n) {
        // EnumName gives an empty text for a value outside the enumeration. The return skips the
        // boss and mage rules, which depend on a known model.
        if (EnumName(n.FightModel).empty()) {
            Report(asset, base + "/FightModel",
                   "fight model " + std::to_string(static_cast<int>(n.FightModel)) +
                       " is not a behaviour model; the NPC would have no brain");
            return;
        }
        CheckBoss(asset, base, n);
        if (n.FightModel != AI_Models::MageSorc) return;
        // These are positions in Spells. With 11 spells, numbered 0 to 10, only spell 11 would be
        // reported.
        for (int spell : {7, 10, 11})
            if (!IsSpell(spell))
                Report(asset, base + "/FightModel",
                       "a mage casts spell " + std::to_string(spell) + ", which does not exist");
        // The comparison is strict on the good side: 15 is reported and 16 passes. The value is a
        // squared distance, so 16 stands for 4 units.
        if (n.AttackDistance <= 15)
            Report(asset, base + "/AttackDistance",
                   "a mage's ranged spells need an attack distance above 15 (squared); " +
                       Number(n.AttackDistance) + " never reaches them");
    }

    // The bosses' states call specials (0 the dash, 1 the bash; the first boss also 2 and 3)
    // and the first boss its combo steps 0, 1 and 3 by index.
    void CheckBoss(std::string_view asset, const std::string& base, const NPCData& n) {
        // Zero means no requirement. Each count is one more than the highest index the boss's
        // states use: specials 0 and 1 need two entries, and combo step 3 needs four even though
        // step 2 is not called.
        size_t specials = 0, steps = 0;
        if (n.FightModel == AI_Models::BlackKnight || n.FightModel == AI_Models::Faith)
            specials = 2;
        else if (n.FightModel == AI_Models::FirstBoss)
            specials = steps = 4;
        else
            return;
        const std::string model(EnumName(n.FightModel));
        // A missing record counts as zero attacks, so it gets the same report as a list that is
        // too short.
        const size_t has = n.specialInfo ? n.specialInfo->ComboHits.size() : 0;
        if (has < specials)
            Report(asset, base + "/specialInfo/ComboHits",
                   "the " + model + " boss needs " + std::to_string(specials) +
                       " special attacks, it has " + std::to_string(has));
        // A boss fighting with its weapon's move set is left to the weapon's record.
        if (steps == 0 || !n.CustomAttackInfo) return;
        // If the flag is set but the record is missing, this gives 0 and a report of its own,
        // beside the one from CheckNpcs.
        const size_t combo = n.customAttackInfo ? n.customAttackInfo->ComboHits.size() : 0;
        if (combo < steps)
            Report(asset, base + "/customAttackInfo/ComboHits",
                   "the " + model + " boss needs " + std::to_string(steps) +
                       " combo steps, it has " + std::to_string(combo));
    }

    // Shortens the six decimals of std::to_string: "0.500000" becomes "0.5", and "10.000000"
    // becomes "10." and then "10". The decimal point stops the stripping of zeros, so the 0 of 10
    // survives; the point itself must therefore go last.
    static std::string Number(float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }

    void CheckLayouts() {
        if (!d_.NPCB) return;
        const auto asset = DataManager::assetLayoutNPCPath;
        Length(asset, "/NPCBdata", d_.NPCB->NPCBdata, NpcLayout::Count);
        for (size_t l = 0; l < d_.NPCB->NPCBdata.size(); ++l) {
            const NPCBData& layout = d_.NPCB->NPCBdata[l];
            // Without the NPC storage no key can be resolved, so each key in the layouts is
            // reported along with the absent storage.
            for (size_t i = 0; i < layout.NPCKey.size(); ++i)
                if (!d_.NPCConstructor || !d_.NPCConstructor->Find(layout.NPCKey[i]))
                    Report(asset, At(At("/NPCBdata", l) + "/NPCKey", i),
                           "no NPC template '" + layout.NPCKey[i] + "'");
        }
    }

    void CheckLocations() {
        if (!d_.SceneLocationData) return;
        const auto asset = DataManager::assetSceneLocationInfoStoragePath;
        const auto& points = d_.SceneLocationData->TeleportPointData;
        std::set<int> keys;
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].world < 0 || points[i].world >= TeleportWorld::Count)
                Report(asset, At("/TeleportPointData", i) + "/world",
                       "world " + std::to_string(points[i].world) + " does not exist");
            // Every stored list of known check points begins with 0, which names no point.
            if (points[i].key == 0)
                Report(asset, At("/TeleportPointData", i) + "/key",
                       "key 0 is the known check points' placeholder");
            else if (!keys.insert(points[i].key).second)
                Report(asset, At("/TeleportPointData", i) + "/key",
                       "key " + std::to_string(points[i].key) + " is used twice");
        }
    }

    // A key is heard only when the sound list names it and the sound output has its clip.
    void CheckSounds() {
        if (!d_.AudioContainer) return;
        // Covers the first half of the chain, from the game's fixed keys to the sound list; the
        // loop below covers the second, from the list to the clips. A fixed key that is listed but
        // has no clip is therefore caught there.
        for (std::string_view key : SoundKeys::Fixed)
            if (!d_.AudioContainer->Has(key))
                Report(DataManager::assetAudioContainerStoragePath, "/audioClips",
                       "no sound '" + std::string(key) + "', which the game plays");
        const auto& clips = d_.AudioContainer->audioClips;
        for (size_t i = 0; i < clips.size(); ++i)
            if (!assets_.SoundExists(clips[i]))
                Report(DataManager::assetAudioContainerStoragePath, At("/audioClips", i),
                       "the sound output has no clip '" + clips[i] + "'");
    }

    const GameData& d_;
    const AssetCatalog& assets_;
    // The template ids accepted by CheckTemplates, which is the only place that adds to it; later
    // checks just read it.
    std::set<int> validTemplates_;
    std::vector<ContentProblem> problems_;
};

}  // namespace

// Each call uses a Checker of its own, so problems from an earlier call do not carry over, and an
// empty result means that none of the checks found anything to report.
std::vector<ContentProblem> CheckContent(const GameData& data, const AssetCatalog& assets) {
    return Checker(data, assets).Run();
}

}  // namespace tharnvale
