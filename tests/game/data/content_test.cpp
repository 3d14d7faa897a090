// The shipped content in assets/: it must load, reference only what exists, and cover what
// the game's rules and behaviours ask of it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>

#include "build_paths.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/content/content_check.h"
#include "game/data/enum_names.h"
#include "game/data/index_vocabulary.h"

namespace tharnvale {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Loads the shipped content once and shares it among the tests of a suite. Tests must treat data_
// as read-only and change a copy, or a later test would see the damage.
class Content : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Logging to stderr is switched off while the suite runs and back on in TearDownTestSuite,
        // because the setting is global and would otherwise carry over to other suites.
        engine::Log::SetStderr(false);
        // The engine has to exist first, since loading goes through its assets.
        engine_ = std::make_unique<engine::Engine>();
        std::vector<std::string> errors;
        data_ = GameData::Load(engine_->assets(), &errors);
        // Load errors are kept and not asserted here, so that one test can report them all.
        loadErrors_ = errors;
    }
    static void TearDownTestSuite() {
        // Released here and not left to the destruction of static objects at program exit, whose
        // order across source files is not fixed.
        engine_.reset();
        engine::Log::SetStderr(true);
    }

    // Runs the content check against the shipped engine's catalog and turns each problem into one
    // line of text, so tests can compare file, field and message together.
    static std::vector<std::string> Problems(const GameData& data) {
        EngineAssetCatalog catalog(*engine_);
        std::vector<std::string> out;
        for (const ContentProblem& p : CheckContent(data, catalog)) out.push_back(p.ToString());
        return out;
    }

    static inline std::unique_ptr<engine::Engine> engine_;
    static inline GameData data_;
    static inline std::vector<std::string> loadErrors_;
};

TEST_F(Content, LoadsWholeAndHasNoBrokenReference) {
    EXPECT_THAT(loadErrors_, IsEmpty());
    // Stops the test if a storage is missing, because the reference check below would then only
    // repeat that.
    ASSERT_TRUE(data_.Complete());
    EXPECT_THAT(Problems(data_), IsEmpty());
}

TEST_F(Content, HoldsEveryKindOfItem) {
    std::set<int> wearSlots, jewellery, consumables;
    int quests = 0, resources = 0, recipes = 0, weapons = 0, shields = 0;
    for (const auto& item : data_.MetaItemStorage->Items) {
        if (auto* w = dynamic_cast<const MetaWearObject*>(item.get())) {
            wearSlots.insert(static_cast<int>(w->WearType));
            // A shield is a wear object told apart by its enchant type, so it counts both for its
            // wear slot and as a shield.
            if (w->EnchantType == EnchantType::Shield) {
                ++shields;
                EXPECT_GT(w->ExcliseveAdditiveStats, 0.0f);
                EXPECT_GT(w->ExcliseveAdditiveStatsValue, 0);
            }
        } else if (auto* j = dynamic_cast<const MetaJewerlyObject*>(item.get())) {
            jewellery.insert(static_cast<int>(j->JewerlyType));
            // Compares two yes-or-no answers, which checks both directions: a ring must have
            // exactly 8, and jewellery of another type must not.
            EXPECT_EQ(j->ExcliseveAdditiveStats == 8.0f, j->JewerlyType == JewerlyType::Ring)
                << j->Name;
        } else if (auto* c = dynamic_cast<const MetaConsumablesObject*>(item.get())) {
            consumables.insert(static_cast<int>(c->ConsumableType));
        } else if (dynamic_cast<const MetaQuestObject*>(item.get())) {
            ++quests;
        } else if (dynamic_cast<const MetaRecepiesObject*>(item.get())) {
            ++recipes;
        } else if (dynamic_cast<const MetaResourcesObject*>(item.get())) {
            // Weapons are recognised by their arch type, not by a class of their own. This comes
            // last, so an item already matched by one of the casts is not counted as a weapon.
            ++resources;
        } else if (item->MetaItemArchType == MetaItemArchType::Weapon) {
            ++weapons;
        }
    }
    // The kinds must match exactly, while the counts below are lower limits, so adding more items
    // of a known kind does not break the test.
    EXPECT_EQ(wearSlots, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(jewellery, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(consumables, (std::set<int>{0, 1, 2}));
    EXPECT_GE(weapons, 5);
    EXPECT_GE(shields, 1);
    EXPECT_GE(quests, 1);
    EXPECT_GE(resources, 1);
    EXPECT_GE(recipes, 1);
    const auto herb = data_.MetaItemStorage->GetMetaItem(FixedItem::HealingGrass);
    // Ends the test before the lines below use the pointer, should the fixed id be missing from
    // the storage.
    ASSERT_NE(herb, nullptr);
    EXPECT_TRUE(herb->StackableInInventory);
    EXPECT_EQ(data_.MetaItemStorage->GetMetaItem(FixedItem::Bow)->EnchantType, EnchantType::Bow);
}

TEST_F(Content, HasSpellsOfEveryKindAndClassesThatFitTheAttunedPlaces) {
    std::set<int> kinds;
    for (const MetaSpell& spell : data_.SpellsStorage->Spells)
        for (const SpellDefine& effect : spell.SpellDefine)
            kinds.insert(static_cast<int>(effect.S_Definition));
    // Walks the table of enum names, so a kind added there fails this test until some spell uses
    // it.
    for (const EnumEntry& kind : EnumNames<SpellDefinition>::entries)
        EXPECT_THAT(kinds, Contains(kind.value)) << kind.name;

    const auto& classes = data_.CharacterBalance->ClassInfo;
    EXPECT_GE(classes.size(), 3u);
    for (const ClassInfo& c : classes) {
        EXPECT_FALSE(c.LearnedSpells.empty()) << c.NameOfClass;
        // A character record has six attuned places, so a class with more learned spells could not
        // have them all attuned.
        EXPECT_LE(c.LearnedSpells.size(), 6u) << c.NameOfClass;
        EXPECT_FALSE(c.MetaItemIds.empty()) << c.NameOfClass;
    }
}

TEST_F(Content, HasATemplateForEveryBehaviourModelAndThePlacesToPutThem) {
    std::set<int> models;
    for (const NPCData& npc : data_.NPCConstructor->NPC)
        models.insert(static_cast<int>(npc.FightModel));
    // The same approach for behaviour models: a model named in the table needs at least one NPC
    // template that uses it.
    for (const EnumEntry& model : EnumNames<AI_Models>::entries)
        EXPECT_THAT(models, Contains(model.value)) << model.name;

    // An assertion that ends the test, because the number of layouts is fixed by design here and
    // the loop below says little if it is wrong.
    ASSERT_EQ(data_.NPCB->NPCBdata.size(), 3u);
    bool ally = false, patrol = false;
    for (const NPCBData& layout : data_.NPCB->NPCBdata) {
        EXPECT_GT(layout.Count(), 0u);
        // A layout stores its NPCs as parallel lists, so index i must mean the same NPC in Ally,
        // canPatrol and PatrolPoints.
        for (size_t i = 0; i < layout.Count(); ++i) {
            ally = ally || layout.Ally[i];
            // The flag alone is not enough: an NPC that may patrol but has no points does not
            // count. One ally and one patrol across all layouts together are sufficient.
            patrol =
                patrol || (layout.canPatrol[i] && !layout.PatrolPoints[i].PatrolPoints.empty());
        }
    }
    EXPECT_TRUE(ally);
    EXPECT_TRUE(patrol);
    std::set<int> worlds;
    for (const TeleportPointData& p : data_.SceneLocationData->TeleportPointData)
        worlds.insert(p.world);
    // An exact match, so a teleport point in a fourth world fails here just as a world without any
    // point does.
    EXPECT_EQ(worlds, (std::set<int>{0, 1, 2}));
}

TEST_F(Content, PresetsAndStripsServeTheCreationScreen) {
    const CharacterViewDataStorage& view = *data_.CharacterViewData;
    EXPECT_GE(view.MaleCharacterPresets.size(), 1u);
    EXPECT_GE(view.FemaleCharacterPresets.size(), 1u);
    // The skin colour is read from row 3, so the strip needs at least four rows.
    EXPECT_GE(view.HumanSkinTexture.height(), 4);
    EXPECT_FALSE(view.Default_Shapes.empty());
    for (const CharacterWrapperData& preset : view.FemaleCharacterPresets) {
        // Every preset must survive its own text form.
        const auto read = CharacterWrapperData::Parse(preset.SerializeData());
        ASSERT_TRUE(read) << preset.Name;
        // Guards against a female preset whose text carries another gender.
        EXPECT_EQ(read->Gender, 1);
    }
}

// One way to damage good content: a label for the test output, the change itself, and the complete
// line the check must answer with.
struct Breakage {
    const char* what;
    std::function<void(GameData&)> breakIt;
    const char* expected;
};

void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.what;
}

// Changes a storage without touching the loaded one. Copies of GameData point at the same const
// storages, so this clones the storage, alters the clone and lets the given pointer refer to it.
// Objects that the storage itself holds by pointer are still shared after the clone and have to be
// copied separately.
template <class T, class F>
void Edit(std::shared_ptr<const T>& storage, F change) {
    auto copy = std::make_shared<T>(*storage);
    change(*copy);
    storage = copy;
}

// Inherits the loading from Content, but googletest treats it as a suite of its own, so the
// content is loaded again for it.
class BrokenContent : public Content, public ::testing::WithParamInterface<Breakage> {};

TEST_P(BrokenContent, IsReportedByFileAndField) {
    GameData broken = data_;
    GetParam().breakIt(broken);
    // ElementsAre with a single entry demands exactly one problem. Each change below must
    // therefore damage one thing and leave no side effects that the check would also report.
    EXPECT_THAT(Problems(broken), ::testing::ElementsAre(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    References, BrokenContent,
    ::testing::Values(
        Breakage{
            "NPC weapon",
            [](GameData& d) { Edit(d.NPCConstructor, [](auto& s) { s.NPC[2].WeaponID = 9999; }); },
            "data/Npc_Constructor.json /NPC/2/WeaponID: unknown item id 9999"},
        Breakage{"NPC loot",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) { s.NPC[4].LootIds[0] = 31116; });
                 },
                 "data/Npc_Constructor.json /NPC/4/LootIds/0: unknown item id 31116"},
        Breakage{
            "NPC balance",
            [](GameData& d) { Edit(d.NPCConstructor, [](auto& s) { s.NPC[5].Defence[2] = 0; }); },
            "data/Npc_Constructor.json /NPC/5/Defence: a balance maximum below 1 can never "
            "stagger"},
        Breakage{"NPC without a brain",
                 [](GameData& d) {
                     Edit(d.NPCConstructor,
                          [](auto& s) { s.NPC[3].FightModel = static_cast<AI_Models>(0); });
                 },
                 "data/Npc_Constructor.json /NPC/3/FightModel: fight model 0 is not a behaviour "
                 "model; the NPC would have no brain"},
        Breakage{"NPC fight model outside the table",
                 [](GameData& d) {
                     // Together with the case of 0 above, this shows that numbers without a
                     // behaviour model are refused at the low end and beyond the table.
                     Edit(d.NPCConstructor,
                          [](auto& s) { s.NPC[3].FightModel = static_cast<AI_Models>(16); });
                 },
                 "data/Npc_Constructor.json /NPC/3/FightModel: fight model 16 is not a behaviour "
                 "model; the NPC would have no brain"},
        Breakage{"mage spell missing",
                 [](GameData& d) {
                     // Leaves spells 0 to 10, so 11 is the first id that no longer exists.
                     Edit(d.SpellsStorage, [](auto& s) { s.Spells.resize(11); });
                     Edit(d.CharacterBalance, [](auto& s) {
                         for (auto& c : s.ClassInfo)
                             std::erase_if(c.LearnedSpells, [](int id) { return id >= 11; });
                     });
                 },
                 "data/Npc_Constructor.json /NPC/9/FightModel: a mage casts spell 11, which does "
                 "not exist"},
        Breakage{"mage attack distance",
                 [](GameData& d) {
                     // Exactly on the limit: the distance must be above 15, so 15 itself is still
                     // refused.
                     Edit(d.NPCConstructor, [](auto& s) { s.NPC[9].AttackDistance = 15; });
                 },
                 "data/Npc_Constructor.json /NPC/9/AttackDistance: a mage's ranged spells need "
                 "an attack distance above 15 (squared); 15 never reaches them"},
        Breakage{"boss specials",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) { s.NPC[2].specialInfo.reset(); });
                 },
                 "data/Npc_Constructor.json /NPC/2/specialInfo/ComboHits: the BlackKnight boss "
                 "needs 2 special attacks, it has 0"},
        Breakage{"first boss combo",
                 [](GameData& d) {
                     // One step short of the four this boss needs, so the count itself is tested
                     // and not just whether steps are present.
                     Edit(d.NPCConstructor,
                          [](auto& s) { s.NPC[1].customAttackInfo->ComboHits.resize(3); });
                 },
                 "data/Npc_Constructor.json /NPC/1/customAttackInfo/ComboHits: the FirstBoss "
                 "boss needs 4 combo steps, it has 3"},
        Breakage{"NPC hit window after its swing",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) {
                         // The hit window starts at 0.6 s, after the shortened segment has already
                         // ended at 0.3 s.
                         s.NPC[1].customAttackInfo->ComboHits[0].HSegments[0].Duration = 0.3f;
                     });
                 },
                 "data/Npc_Constructor.json /NPC/1/customAttackInfo/ComboHits/0/HSegments/0: the "
                 "hit window 0.6..0.9 s does not lie within the segment's 0.3 s"},
        Breakage{"boss special's window cut short",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) {
                         // Here the window of 0.2 to 0.4 s begins inside the segment and ends
                         // outside it, so a check of the start alone would miss it.
                         s.NPC[2].specialInfo->ComboHits[1].HSegments[0].Duration = 0.3f;
                     });
                 },
                 "data/Npc_Constructor.json /NPC/2/specialInfo/ComboHits/1/HSegments/0: the hit "
                 "window 0.2..0.4 s does not lie within the segment's 0.3 s"},
        Breakage{"NPC death effect",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) { s.NPC[1].ParticleAfterDeath = "Ash"; });
                 },
                 "data/Npc_Constructor.json /NPC/1/ParticleAfterDeath: no template 'Ash'"},
        Breakage{
            "item template",
            [](GameData& d) {
                Edit(d.MetaItemStorage, [](auto& s) {
                    // The cloned storage still points at the same item objects, so the item is
                    // copied as well; writing through the pointer would alter the shipped data.
                    // The copy is a plain MetaItemObject whatever the type of the original, which
                    // is enough for the template check.
                    auto copy = std::make_shared<MetaItemObject>(*s.Items[0]);
                    copy->PrefabIds = {400};
                    s.Items[0] = copy;
                });
            },
            "data/Meta_Items_Storage.json /Items/0/PrefabIds/0: unknown object template id 400"},
        Breakage{"spell template",
                 [](GameData& d) {
                     Edit(d.SpellsStorage, [](auto& s) { s.Spells[3].CastPrefabId = -5; });
                 },
                 "data/Spells_Storage.json /Spells/3/CastPrefabId: unknown object template id -5"},
        Breakage{"class spell",
                 [](GameData& d) {
                     Edit(d.CharacterBalance,
                          [](auto& s) { s.ClassInfo[1].LearnedSpells[2] = 99; });
                 },
                 "data/Character_Balance.json /ClassInfo/1/LearnedSpells/2: unknown spell id 99"},
        Breakage{"class item",
                 [](GameData& d) {
                     Edit(d.CharacterBalance,
                          [](auto& s) { s.ClassInfo[0].InvMetaItemsIds[0] = 1; });
                 },
                 "data/Character_Balance.json /ClassInfo/0/InvMetaItemsIds/0: unknown item id 1"},
        Breakage{
            "placement key",
            [](GameData& d) { Edit(d.NPCB, [](auto& s) { s.NPCBdata[1].NPCKey[0] = "Nobody"; }); },
            "data/Layout_Npc.json /NPCBdata/1/NPCKey/0: no NPC template 'Nobody'"},
        Breakage{"preset hair",
                 [](GameData& d) {
                     Edit(d.CharacterViewData, [](auto& s) { s.MaleCharacterPresets[0].HrID = 7; });
                 },
                 "data/Character_View.json /MaleCharacterPresets/0/HrID: unknown hair 7"},
        Breakage{
            "hair template",
            [](GameData& d) { Edit(d.HairStorage, [](auto& s) { s.Hairs[1].PrefabID = 77; }); },
            "data/Hair_Storage.json /Hairs/1/PrefabID: unknown object template id 77"},
        Breakage{"sound",
                 [](GameData& d) {
                     Edit(d.CharacterInfoAttack,
                          [](auto& s) { s.AttacksInfo[2].ComboHits[1].SoundKey = "Clang"; });
                 },
                 "data/Character_Attack_Info.json /AttacksInfo/2/ComboHits/1/SoundKey: no sound "
                 "'Clang'"},
        Breakage{"template name",
                 [](GameData& d) {
                     // The added name lands at index 54, which means the shipped list has 54
                     // entries. Adding a template to the content moves the path expected below.
                     Edit(d.SubjectEntityStorage,
                          [](auto& s) { s.ObjectPathes.push_back("Nothing"); });
                 },
                 "data/Subject_Entities_Storage.json /ObjectPathes/54: no template 'Nothing'"},
        Breakage{
            "sound clip",
            [](GameData& d) { Edit(d.AudioContainer, [](auto& s) { s.audioClips[13] = "Pop"; }); },
            "data/AudioContainer.json /audioClips/13: the sound output has no clip 'Pop'"},
        Breakage{"sound the program plays",
                 [](GameData& d) {
                     // Removes the clip entirely, so there is no index to report and the message
                     // names the whole list.
                     Edit(d.AudioContainer,
                          [](auto& s) { s.audioClips.erase(s.audioClips.begin() + 2); });
                 },
                 "data/AudioContainer.json /audioClips: no sound 'tpp', which the game plays"},
        Breakage{"NPC attack sound",
                 [](GameData& d) {
                     Edit(d.NPCConstructor, [](auto& s) {
                         // Finds the first NPC with attacks of its own and stops there, because a
                         // second changed NPC would add a second problem. The expected path relies
                         // on that NPC being number 1.
                         for (auto& n : s.NPC)
                             if (n.customAttackInfo) {
                                 n.customAttackInfo->ComboHits[0].SoundKey = "Clang";
                                 break;
                             }
                     });
                 },
                 "data/Npc_Constructor.json /NPC/1/customAttackInfo/ComboHits/0/SoundKey: no "
                 "sound 'Clang'"},
        Breakage{"teleport key 0",
                 [](GameData& d) {
                     Edit(d.SceneLocationData, [](auto& s) { s.TeleportPointData[2].key = 0; });
                 },
                 "data/Scene_Location_Data.json /TeleportPointData/2/key: key 0 is the known "
                 "check points' placeholder"},
        Breakage{"repeated teleport key",
                 [](GameData& d) {
                     // Gives entry 3 a key that another point already holds. The report names
                     // entry 3 and is expected once, not once for each of the two points.
                     Edit(d.SceneLocationData, [](auto& s) { s.TeleportPointData[3].key = 1; });
                 },
                 "data/Scene_Location_Data.json /TeleportPointData/3/key: key 1 is used twice"}));

TEST_F(Content, TemplatesAreKeyedByTheirPosition) {
    GameData broken = data_;
    // Both names stay valid and only their places change, so the check has to compare the ID each
    // template carries with its index in the list.
    Edit(broken.SubjectEntityStorage,
         [](auto& s) { std::swap(s.ObjectPathes[37], s.ObjectPathes[38]); });
    const auto problems = Problems(broken);
    // Looks for particular lines and does not match the full list, since the swap also breaks the
    // items, spells or other entries that refer to these two templates.
    EXPECT_THAT(problems, Contains("data/Subject_Entities_Storage.json /ObjectPathes/37: template "
                                   "'BloodSplash' carries ID 38, not its position 37"));
    // Everything that used either template is now broken as well.
    EXPECT_THAT(problems, Contains(::testing::HasSubstr("unknown object template id 37")));
}

TEST_F(Content, AWeaponTemplateLinkingToNothingIsNamed) {
    engine::EngineOptions options;
    // A second engine reads the test data folder, which holds the two faulty weapon templates,
    // while the content itself is still a copy of the shipped one.
    options.assetsDir = THARNVALE_TEST_DATA;
    engine::Engine testEngine(options);
    EngineAssetCatalog catalog(testEngine);
    GameData broken = data_;
    Edit(broken.SubjectEntityStorage, [](auto& s) {
        // Overwrites two existing places, so the indices 12 and 13 can be named exactly in the
        // checks below.
        s.ObjectPathes[12] = "WeaponNoBlade";
        s.ObjectPathes[13] = "WeaponNoGlow";
    });
    const auto problems = CheckContent(broken, catalog);
    // True if one problem has this field and its message contains both the general failure and the
    // given reason. Other problems are ignored, because the shipped content is being checked
    // against a different asset folder.
    auto named = [&](const std::string& field, const std::string& why) {
        return std::any_of(problems.begin(), problems.end(), [&](const ContentProblem& p) {
            return p.field == field && p.message.find("does not build") != std::string::npos &&
                   p.message.find(why) != std::string::npos;
        });
    };
    EXPECT_TRUE(named("/ObjectPathes/12", "'hitCollision': no object at path 'Blade'"));
    EXPECT_TRUE(named("/ObjectPathes/13", "'EnchantEffect': object 'Glow' lacks the component"));
}

TEST_F(Content, MissingFilesAreNamed) {
    // Points the loader at a folder without the content files, so that each of them is missing.
    engine::Assets empty(THARNVALE_TEST_DATA);
    std::vector<std::string> errors;
    const GameData none = GameData::Load(empty, &errors);
    EXPECT_FALSE(none.Complete());
    // One error per content file; a new kind of file changes this number and the one below.
    EXPECT_EQ(errors.size(), 12u);
    EXPECT_THAT(errors, Contains(::testing::HasSubstr("data/Npc_Constructor.json")));
    EngineAssetCatalog catalog(*engine_);
    // The check must cope with storages that were never loaded and report each one, without trying
    // to follow references into it.
    const auto problems = CheckContent(none, catalog);
    EXPECT_EQ(problems.size(), 12u);
    // The field is empty for a whole missing file, which leaves the space before the colon.
    EXPECT_EQ(problems[0].ToString(), "data/Meta_Items_Storage.json : not loaded");
}

}  // namespace
}  // namespace tharnvale
