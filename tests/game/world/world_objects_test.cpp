// The prompt-driven world objects and the ones that act at once: who they react to, what
// their prompts open, and the faults mended in them (one prompt after a second entry, a
// serving character that has gone).

#include <gtest/gtest.h>

#include "engine/render/light.h"
#include "game/ai/npc_rewards.h"
#include "game/characters/body/body_layers.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/storages/game_data.h"
#include "game/world/interactive_cfc_bonfire.h"
#include "game/world/interactive_loot.h"
#include "game/world/interactive_menus.h"
#include "game/world/interactive_triggers.h"
#include "game/world/world_object_layers.h"
#include "tests/game/world/world_fixture.h"

namespace tharnvale::testing {
namespace {

// A kind that counts its reactions.
class Probe final : public InteractiveInGameObject {
public:
    int someDo = 0, outs = 0;
    void SomeDo(HumanoidWrapper&) override { ++someDo; }
    void Out() override { ++outs; }
};

// `prompts` serves twice: as the number of prompts expected after entering and, when it is 1, as
// the expected `showed` flag.
struct BodyCase {
    const char* what;
    std::string owner;  // empty: a collider without a body
    bool ignored;
    int someDo;
    int prompts;
};

class Rules : public WorldTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(Rules, EnteringReactsToBodiesAndPutsThePromptUpForThePlayerAlone) {
    const BodyCase& c = GetParam();
    Probe& probe = Make<Probe>("Probe");
    probe.Ignored = c.ignored;
    engine::Collider& body = Body(c.owner);
    // Called directly, without physics, so layers play no part here; only the owner and the
    // Ignored flag decide.
    probe.OnTriggerEnter(body);
    EXPECT_EQ(probe.someDo, c.someDo);
    EXPECT_EQ(screens.Count("Probe"), c.prompts);
    EXPECT_EQ(probe.showed, c.prompts == 1);
    // Leaving is handled even while ignored: only the player's body takes a prompt down.
    probe.OnTriggerExit(body);
    EXPECT_EQ(screens.Count("Probe"), 0);
    // The ignored player counts too: its entry did nothing, yet its exit still reaches Out.
    EXPECT_EQ(probe.outs, c.owner == kPlayerId ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Rules,
    ::testing::Values(BodyCase{"player", kPlayerId, false, 1, 1},
                      BodyCase{"npc", "Villager7", false, 1, 0},
                      BodyCase{"remote", "5f0c9a1e-2222-4333-8444-aaaabbbbcccc", false, 1, 0},
                      BodyCase{"none", "", false, 0, 0},
                      BodyCase{"ignored player", kPlayerId, true, 0, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "ignored player" becomes
        // "ignored_player".
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Goes through the physics step, unlike the tests that call OnTriggerEnter themselves, so it
// covers the layer filtering between the volume and the bodies.
TEST_F(WorldTest, AVolumeHearsOnlyBodiesWalkingIntoIt) {
    engine::SceneObject& volumeObject = Object("Volume");
    volumeObject.SetLayer(kWorldObjectVolumeLayer);
    auto* box = volumeObject.AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    Probe* probe = volumeObject.AddComponent<Probe>();
    probe->Guid = "Probe";
    // The crate and the hit box carry a HumanoidWrapper as well, since their owner is not empty,
    // so only their layers can keep them from reacting.
    struct Mover {
        int layer;
        std::string owner;
        int someDo;
    } movers[] = {{kCharacterBodyLayer, kPlayerId, 1},
                  {kNpcBodyLayer, "Villager7", 1},
                  {0, "Crate", 0},
                  {kHitBoxLayer, "Hit", 0}};
    int expected = 0;
    for (const Mover& m : movers) {
        engine::Collider& body = Body(m.owner);
        body.gameObject().SetLayer(m.layer);
        // Starts well outside the 2-unit box and gets a frame there, so that the move to the
        // centre is seen as an entry in the next frame.
        body.gameObject().transform().SetPosition({10, 0, 0});
        engine.Frame(0.02f);
        body.gameObject().transform().SetPosition({0, 0, 0});
        engine.Frame(0.02f);
        // The probe is shared and earlier bodies stay inside, so the expected total runs 1, 2, 2,
        // 2. A body counted again merely for staying would break it.
        expected += m.someDo;
        EXPECT_EQ(probe->someDo, expected) << m.owner;
    }
    EXPECT_EQ(screens.Count("Probe"), 1);  // the player's
}

TEST_F(WorldTest, ABodyEnteringAgainWithoutAnExitLeavesOnePrompt) {
    Probe& probe = Make<Probe>("Probe");
    engine::Collider& body = Body(kPlayerId);
    probe.OnTriggerEnter(body);
    probe.OnTriggerEnter(body);  // rebuilt or re-enabled inside
    // The recorder does not merge prompts, so a second PromptUp without a PromptDown between would
    // make this 2, and the single exit below would then leave one standing.
    EXPECT_EQ(screens.Count("Probe"), 1);
    probe.OnTriggerExit(body);
    EXPECT_EQ(screens.Count("Probe"), 0);
}

TEST_F(WorldTest, APressRunsTheKindsActionAndThenTakesThePromptDownExceptAtTheBlacksmith) {
    engine::Collider& player = Body(kPlayerId);
    InteractiveTrader& trader = Make<InteractiveTrader>("Trader");
    trader.traderName = "Wandering trader";
    trader.itemsForTradeWeapon = {1001, 22};
    trader.OnTriggerEnter(player);
    screens.Press("Trader");
    EXPECT_EQ(screens.calls.back(),
              "List Wandering trader|Buy Weapon|Buy Armor|Buy Jewelry|Buy Consumables|Sell Items");
    EXPECT_EQ(screens.Count("Trader"), 0);
    // The buy lists are titled by their buttons' texts, sorted by price all but the armour.
    const std::vector<MenuEntry> menu = screens.menu;
    // Run from a copy of the menu, because an entry that opened another list would replace
    // screens.menu while its own action was still running.
    menu[0].action();
    EXPECT_EQ(screens.calls.back(), "Buy Buy Weapon 1001 22 price");
    menu[1].action();
    // No ids follow the title because the test stocked only weapons.
    EXPECT_EQ(screens.calls.back(), "Buy Buy Armor");
    menu[4].action();
    EXPECT_EQ(screens.calls.back(), "Sell");

    InteractiveBlackSmith& smith = Make<InteractiveBlackSmith>("Smith");
    smith.OnTriggerEnter(player);
    screens.Press("Smith");
    // Press fails the test when the prompt is gone, so this second press already shows that the
    // first one left it up.
    screens.Press("Smith");  // again: the menu again
    EXPECT_EQ(screens.calls.back(), "List Blacksmith|Enchant Equipment");
    EXPECT_EQ(screens.Count("Smith"), 1);
}

TEST_F(WorldTest, AShrineKeepersLightFollowsBodiesAndItsMenuKnowsItsKeyButNotDuringARoomOperation) {
    engine::SceneObject& lightObject = Object("Light");
    engine::Light* light = lightObject.AddComponent<engine::Light>();
    // Switched off first, so the light found on below can only come from the body entering.
    light->SetOn(false);
    InteractiveGateKeeper& keeper = Make<InteractiveGateKeeper>("Keeper");
    keeper.key = 3;
    keeper.pointLight = engine::Ref<engine::Light>(light);
    // A villager gets no prompt, but its body is enough to turn the light on.
    keeper.OnTriggerEnter(Body("Villager7"));
    EXPECT_TRUE(light->on());
    engine::Collider& player = Body(kPlayerId);
    keeper.OnTriggerEnter(player);
    // Both flags are set to stand for a room operation under way; only inProcces is cleared again
    // below, and that alone lets the press through.
    PlayerEntityOperator::IsNet = true;
    RoomServiceManager::inProcces = true;
    screens.Press("Keeper");
    // Searches the whole record because nothing has been recorded yet, and back() on an empty
    // vector is undefined.
    EXPECT_FALSE(screens.Called("Shrine"));
    EXPECT_EQ(screens.Count("Keeper"), 1);  // the prompt stays
    RoomServiceManager::inProcces = false;
    // No new entry is needed: the refused press kept both the prompt and its action.
    screens.Press("Keeper");
    EXPECT_EQ(screens.calls.back(), "Shrine 3");
    EXPECT_FALSE(light->on());  // the press's Out
}

TEST_F(WorldTest, AServingCharacterThatHasGoneReadsAsNone) {
    EntityManager& manager = Singleton<EntityManager>::Current();
    // The character must be registered before the body enters, since the trader finds it through
    // the body's owner id.
    ASSERT_TRUE(manager.CreateControlledEntities<ControllableCharacter>("Villager7"));
    InteractiveTrader& trader = Make<InteractiveTrader>("Trader");
    trader.OnTriggerEnter(Body("Villager7"));
    ASSERT_NE(trader.cE.Get(), nullptr);
    manager.RemoveControlledEntity("Villager7");  // streamed out
    // The lookup has to notice the removal; a plain pointer kept from the entry would now dangle.
    EXPECT_EQ(trader.cE.Get(), nullptr);
    engine::Collider& player = Body(kPlayerId);
    trader.OnTriggerEnter(player);  // turns nobody
    trader.OnTriggerExit(player);
    // A body whose owner is no registered character leaves none.
    trader.OnTriggerEnter(Body("5f0c9a1e-2222-4333-8444-aaaabbbbcccc"));
    EXPECT_EQ(trader.cE.Get(), nullptr);
    // Get returning null would also fit an id that was stored but not found. The empty id shows
    // that an unregistered owner is not kept at all.
    EXPECT_TRUE(trader.cE.id().empty());
}

TEST_F(WorldTest, TheBadgeGateOpensEachTimeTheBadgeIsCarriedAndKeepsIt) {
    engine::SceneObject& passage = Object("Passage");
    InteractiveChecker& checker = Make<InteractiveChecker>("Badge");
    checker.ids = 5001;
    checker.gate = engine::Ref<engine::SceneObject>(&passage);
    engine::Collider& player = Body(kPlayerId);
    checker.OnTriggerEnter(player);
    // Without the badge the passage object stays active, which means closed; opening the gate is
    // switching that object off.
    EXPECT_TRUE(passage.activeSelf());
    EXPECT_EQ(screens.calls.back(), "Warning Requires a badge of valor");
    PlayerEntity::CurrentCharacter.Inventory.push_back(ItemContainer(5001, MetaItemStorage{}));
    checker.OnTriggerEnter(player);
    EXPECT_FALSE(passage.activeSelf());
    // Closed again by hand, so the next entry has to open it anew and cannot pass on the earlier
    // result.
    passage.SetActive(true);
    checker.OnTriggerEnter(player);
    EXPECT_FALSE(passage.activeSelf());
    // Still one badge after two openings, so passing the gate does not use it up.
    EXPECT_EQ(PlayerEntityOperator::CheckConsume(5001), 1);
    // This kind acts on entry and never puts a prompt up.
    EXPECT_EQ(screens.Count("Badge"), 0);
}

struct HiderCase {
    const char* what;
    bool enable0, enable1, disable0, disable1;  // active before
    bool after[4];
};

// The first pass enables and the second disables. An object already on in the first pass ends
// everything, second pass included; an object already off in the second ends only the rest of that
// pass.
class Hider : public WorldTest, public ::testing::WithParamInterface<HiderCase> {};

TEST_P(Hider, TwoPassesThatEachStopAtTheFirstObjectAlreadyAsWanted) {
    const HiderCase& c = GetParam();
    // The same order as `after`: the two objects to enable, then the two to disable, so the index
    // printed on failure names the object.
    engine::SceneObject* o[4] = {&Object("e0", c.enable0), &Object("e1", c.enable1),
                                 &Object("d0", c.disable0), &Object("d1", c.disable1)};
    InteractiveHider& hider = Make<InteractiveHider>("Hider");
    hider.enableGameObjects = {engine::Ref(o[0]), engine::Ref(o[1])};
    hider.disableGameObjects = {engine::Ref(o[2]), engine::Ref(o[3])};
    hider.OnTriggerEnter(Body("Villager7"));  // not the player: nothing
    hider.OnTriggerEnter(Body(kPlayerId));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i]->activeSelf(), c.after[i]) << i;
}

// With e0 already on, e1 stays off and d0 and d1 stay on. With only e1 on, e0 is still switched
// before the stop. With d0 already off, both enables go through but d1 stays on.
INSTANTIATE_TEST_SUITE_P(
    Passes, Hider,
    ::testing::Values(
        HiderCase{"all_switch", false, false, true, true, {true, true, false, false}},
        HiderCase{"first_enabled_ends_all", true, false, true, true, {true, false, true, true}},
        HiderCase{"second_enabled_ends_all", false, true, true, true, {true, true, true, true}},
        HiderCase{
            "first_disabled_ends_pass", false, false, false, true, {true, true, false, true}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(WorldTest, SectionsSwitchWantedOnThenDisabledOffAndSkipIndicesOutsideThem) {
    engine::SceneObject* s[3] = {&Object("s0", false), &Object("s1", true), &Object("s2", false)};
    SegmentCaller& caller = Make<SegmentCaller>("Caller");
    // Three sections exist, so 7 here and -1 below point outside them and must be passed over
    // without stopping the rest.
    caller.wantedSegmentIndex = {0, 2, 7};
    caller.disableSegmentIndex = {1, 2, -1};
    SegmentChanger& changer = Make<SegmentChanger>("Changer");
    changer.callers = {engine::Ref(&caller)};
    changer.parentDisableGroup = {engine::Ref(s[0]), engine::Ref(s[1]), engine::Ref(s[2])};
    engine.Frame(0.02f);  // the changer subscribes when it starts
    // Wanted switches on s0 and s2, then disabled switches off s1 and s2. The order decides s2,
    // which is in both lists.
    caller.OnTriggerEnter(Body(kPlayerId));
    EXPECT_TRUE(s[0]->activeSelf());
    EXPECT_FALSE(s[1]->activeSelf());
    EXPECT_FALSE(s[2]->activeSelf());  // wanted and disabled: off
    changer.ClearCaller();
    // Put back on by hand after the changer let go of its callers: if it still listened, the next
    // entry would switch this section off again.
    s[1]->SetActive(true);
    caller.OnTriggerEnter(Body(kPlayerId));
    EXPECT_TRUE(s[1]->activeSelf());
}

TEST_F(WorldTest, TheTutorialMarkerIsUsedUpByTheFirstColliderOfAnyKind) {
    InteractiveTutorCompleted& marker = Make<InteractiveTutorCompleted>("Marker");
    // A collider without a HumanoidWrapper, which the other kinds pass over, is enough here.
    marker.OnTriggerEnter(Body(""));
    EXPECT_TRUE(marker.executed);
    // Capturing starts after the first use, so only what the second entry logs can be found.
    engine::LogCapture log;
    marker.OnTriggerEnter(Body(kPlayerId));
    EXPECT_FALSE(log.Contains("Npthing"));
}

TEST_F(WorldTest, ALootBagsPromptOpensThePreviewAfterItGoesDownAndThePickFillsTheInventory) {
    InteractiveLoot& bag = Make<InteractiveLoot>("Bag");
    // The first argument becomes the bag's guid, so its prompt is found under "Swordsman3" and not
    // under the name "Bag".
    bag.SetItemContainers("Swordsman3", {ItemContainer(31115, MetaItemStorage{})});
    // Three of one item still make one entry, hence "Loot 1" in the record below.
    bag.loot[0].Count = 3;
    engine::Collider& player = Body(kPlayerId);
    bag.OnTriggerEnter(Body("Villager7"));
    EXPECT_EQ(screens.Count("Swordsman3"), 0);
    bag.OnTriggerEnter(player);
    bag.OnTriggerEnter(player);
    EXPECT_EQ(screens.Count("Swordsman3"), 1);
    screens.Press("Swordsman3");
    EXPECT_EQ(screens.Count("Swordsman3"), 0);
    EXPECT_EQ(screens.calls.back(), "Loot 1 Pick up items/Pick up");
    // Closing the preview without picking up leaves the bag without a prompt until the
    // player walks out and in again.
    bag.OnTriggerExit(player);
    bag.OnTriggerEnter(player);
    EXPECT_EQ(screens.Count("Swordsman3"), 1);
    // Runs the callback kept from the preview opened by the press above; entering again put up a
    // prompt but opened no new preview.
    screens.lootPicked();
    EXPECT_TRUE(screens.Called("InventoryChanged"));
    EXPECT_FALSE(bag.gameObject().activeSelf());  // put away (here outside any pool)
}

TEST_F(WorldTest, ADeathsBagComesFromThePoolAndGoesBackWhenPickedUp) {
    GameData data = GameData::Load(engine.assets());
    ASSERT_TRUE(data.CharacterViewData);
    const int bagTemplate = data.CharacterViewData->LootPreviewPrefab;
    // The current game data is static, so the end of the test puts an empty one back for the tests
    // that follow.
    GameData::SetCurrent(data);
    EntityObjectsSystem& objects = Singleton<EntityObjectsSystem>::Current();
    objects.Init(data);
    InstallLootBags();
    // Called directly in place of a death. Each pair is an item id and its count, so two of 31115
    // and five of 23121.
    NpcRewards::Current().placeLoot("Swordsman3", {{31115, 2}, {23121, 5}}, {0, 0.5f, 0});
    PoolManager& pool = *objects.poolManager();
    EXPECT_EQ(pool.OutCount(bagTemplate), 1u);
    // Finds the right bag because the engine is new for this test and only one has been placed.
    InteractiveLoot* bag = engine.FindFirst<InteractiveLoot>();
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->loot.size(), 2u);
    // The template's volume meets bodies only.
    EXPECT_EQ(bag->gameObject().layer(), kWorldObjectVolumeLayer);
    bag->OnTriggerEnter(Body(kPlayerId));
    screens.Press("Swordsman3");
    screens.lootPicked();
    // The fixture emptied the inventory, so the exact counts show that each stack arrived whole
    // and once.
    EXPECT_EQ(PlayerEntityOperator::CheckConsume(31115), 2);
    EXPECT_EQ(PlayerEntityOperator::CheckConsume(23121), 5);
    // Out falls to 0 while resting rises to 1: the bag was handed back for reuse and not
    // destroyed.
    EXPECT_EQ(pool.OutCount(bagTemplate), 0u);
    EXPECT_EQ(pool.RestingCount(bagTemplate), 1u);
    NpcRewards::Reset();
    GameData::SetCurrent({});
}

TEST_F(WorldTest, TheSacrificialFireStopsAtTheFirstShortfallAndAlwaysSaysItLacksItems) {
    InteractiveCFCBonfire& fire = Make<InteractiveCFCBonfire>("Fire");
    // The two lists pair up by index: one of 5002 and five of 23121.
    fire.ids = {5002, 23121};
    fire.counts = {1, 5};
    // The fire builds its loot from the two lists during its first frame, so they have to be
    // filled before it.
    engine.Frame(0.02f);
    ASSERT_EQ(fire.loot.size(), 2u);
    EXPECT_EQ(fire.loot[1].Count, 5);
    // The result is the number of requirements met before the first one missing. With an empty
    // inventory 5002 already falls short, giving 0.
    EXPECT_EQ(fire.Picked(), 0);
    PlayerEntity::CurrentCharacter.Inventory.push_back(ItemContainer(5002, MetaItemStorage{}));
    // Now 5002 is met, and the check stops at 23121 with none of five, giving 1.
    EXPECT_EQ(fire.Picked(), 1);
    EXPECT_EQ(screens.calls.back(), "Warning You do not have the necessary items");
    EXPECT_EQ(PlayerEntityOperator::CheckConsume(5002), 1);  // nothing taken
}

}  // namespace
}  // namespace tharnvale::testing
