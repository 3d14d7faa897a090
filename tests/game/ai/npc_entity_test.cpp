/*
 * Builds NPCs from template rows through the entity manager and checks how they attack, take
 * damage, die, pay rewards and go away. The fixture installs the rows and points the reward
 * callbacks at its own counters. A test makes a mob by key, usually raises it with
 * ExecuteRessurection, acts on it and reads its state, the counters or the log, stepping frames
 * where the result needs time. The templates, the current player's id and the reward callbacks
 * live outside the fixture, so set-up fills them for each test and tear-down resets the callbacks
 * and the id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/render/renderer.h"
#include "engine/render/rendering.h"
#include "game/ai/ai_entity.h"
#include "game/ai/models/ai_models.h"
#include "game/ai/npc_rewards.h"
#include "game/ai/states/peaceful_states.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/body/render_mesh_caller.h"
#include "game/progression/player_entity.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale {
namespace {

using testing::kHumanMale;

// Counts the trigger reports its object hears from one collider.
class HeardFrom : public engine::Component {
public:
    // Must be set before the frames under test run: while it is null no report can match and the
    // count stays 0.
    const engine::Collider* from = nullptr;
    int enters = 0;

protected:
    // Compares addresses, so a report adds 1 for the watched collider and 0 for another one.
    void OnTriggerEnter(engine::Collider& other) override { enters += &other == from; }
};

// Rows are copies of one swordsman, or of the brainless copy, that differ in a few fields, so a
// test picks its behaviour by key. Rewards land in gold, exp and bags, which start empty for each
// test because the framework builds a new fixture object every time.
class Npc : public testing::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        InstallNpcKinds();
        NPCData swordsman;
        swordsman.Key = "Sword";
        swordsman.ID = kHumanMale;
        swordsman.FightModel = AI_Models::Swordsman;
        swordsman.Hp = 100;
        swordsman.Defence = {1, 1, 50};
        swordsman.CountAttackCombo = 3;
        swordsman.RestoreHitCount = 4;
        swordsman.ExpReward = 40;
        // The gold checks below expect exactly 5 from this pair, so a change here has to go
        // together with them.
        swordsman.GoldReward = {5, 6};
        // The three loot lists go together by index: item 31115, two of it, at chance 100. The
        // death test expects that as the single row {31115, 2}.
        swordsman.LootIds = {31115};
        swordsman.LootCount = {2};
        swordsman.LootChances = {100};
        // Copied at this point, so a field set on swordsman further down would not reach the other
        // rows.
        NPCData small = swordsman;
        small.Key = "Small";
        small.Hp = 22;
        NPCData ash = swordsman;
        ash.Key = "Ash";
        // A death effect changes how death ends: such an NPC destroys itself once its rewards are
        // paid.
        ash.ParticleAfterDeath = "DeathAsh";
        NPCData brainless = swordsman;
        brainless.Key = "Stone";
        // Model 0 gives the NPC no brain: AI_Behaviour stays null, so tests using this row must
        // not reach through it.
        brainless.FightModel = static_cast<AI_Models>(0);
        NPCData boss = swordsman;
        boss.Key = "Boss";
        HitInfo hit;
        hit.HSegments.resize(1);
        hit.HSegments[0].CollisionTime = 0.2f;
        hit.HSegments[0].EndCollisionTime = 0.5f;
        hit.HSegments[0].Duration = 0.3f;
        hit.ExtraTimeOut = 0.3f;
        // The info has to exist before its hits can be filled in. With one hit set, special 0 is
        // the one the tests call on this row.
        boss.specialInfo = AttackInfo{};
        boss.specialInfo->ComboHits = {hit};
        boss.CustomAttackInfo = true;
        boss.customAttackInfo = AttackInfo{};
        // Two hits make 0 and 1 the valid attack numbers; 2 is the first one past the end.
        boss.customAttackInfo->ComboHits = {hit, hit};
        // A bowman driven by hand: no brain to choose its actions.
        NPCData archer = brainless;
        archer.Key = "Archer";
        archer.EquipedWeapon = true;
        archer.WeaponID = testing::kHuntingBow;
        auto templates = std::make_shared<NPCConstructor>();
        templates->NPC = {swordsman, brainless, small, ash, boss, archer};
        // The layout is empty because most tests make mobs by key. The patrol point test puts in a
        // layout of its own.
        EntityManager::SetNpcAssets(std::make_shared<NPCB>(), templates);
        // The same id that Player() gives its character, so the rewards can find that character.
        // With no such character made, the id names nobody and nothing is paid.
        PlayerEntity::CurrentCharacter.GUID = "player";
        NpcRewards& r = NpcRewards::Current();
        // The callbacks add up instead of overwriting, so a death paid twice would show as 80
        // experience, not 40.
        r.addGold = [this](int g) { gold += g; };
        r.addExp = [this](std::uint32_t e) { exp += e; };
        r.placeLoot = [this](const std::string& guid, const std::vector<DropRow>& rows,
                             const engine::Vector3&) { bags.emplace_back(guid, rows); };
    }
    void TearDown() override {
        // The callbacks hold a pointer to this fixture, so they must go before it does.
        NpcRewards::Reset();
        PlayerEntity::CurrentCharacter.GUID.clear();
        EntityTest::TearDown();
    }
    AIEntity* Mob(const std::string& key, engine::Vector3 at) {
        // The cast gives null when no AI entity comes back, which is why callers assert the
        // pointer before using it.
        return dynamic_cast<AIEntity*>(manager->CreateMob(key, at, {}));
    }
    CharacterEntity* Player(engine::Vector3 at) {
        // Gives the character an id and a place only. Tests in which it must be searched for or
        // shot also set its side and the owner id on its body wrapper.
        CharacterEntity* p = Human("player");
        p->BodyRoot()->SetPosition(at);
        return p;
    }
    // Counts over the whole engine, so the numbers expected of it hold for a test with a single
    // NPC.
    size_t Navigators() const { return engine.FindAll<engine::NavAgent>(true).size(); }

    int gold = 0;
    std::uint32_t exp = 0;
    std::vector<std::pair<std::string, std::vector<DropRow>>> bags;
};

// Setting up an existing NPC must replace or keep its parts, not add to them. A second navigator
// or a second subscriber to either callback would raise one of the counts to 2.
TEST_F(Npc, AMobIsAtHomeWhereItWasMadeAndSetUpAgainKeepsOneBrain) {
    AIEntity* npc = Mob("Sword", {4, 0, 6});
    ASSERT_TRUE(npc);
    EXPECT_EQ(npc->_spawnPoint, (engine::Vector3{4, 0, 6}));
    ASSERT_TRUE(npc->AI_Behaviour);
    EXPECT_NE(dynamic_cast<AIState_GetBack*>(npc->AI_Behaviour->State(1)), nullptr);
    // The same key again reaches the same NPC and sets it up again.
    EXPECT_EQ(Mob("Sword", {4, 0, 6}), npc);
    engine.Frame(testing::kStep);
    EXPECT_EQ(Navigators(), 1u);
    EXPECT_EQ(npc->WantFightCallback.Count(), 1u);
    EXPECT_EQ(npc->TargetCanceled.Count(), 1u);
}

TEST_F(Npc, APlacementPointOffTheMeshIsNamedAtSetUp) {
    engine::SceneObject& ground = engine.CreateObject("Ground");
    // The box is 1 high and centred at -0.5, so its top is at y = 0, where the NPCs and the good
    // patrol points are.
    ground.transform().SetPosition({0, -0.5f, 0});
    auto* box = ground.AddComponent<engine::BoxCollider>();
    box->SetSize({30, 1, 30});
    box->SetWalkable(true);
    ASSERT_TRUE(engine.System<engine::Navigation>().Build());
    auto layout = std::make_shared<NPCB>();
    layout->NPCBdata.resize(1);
    NPCBData& table = layout->NPCBdata[0];
    // The lists of a layout table are parallel: entry i of each describes NPC i, so every pass
    // must add to all of them. The NPCs stand at x = 0 and x = 4, and just the first one patrols.
    for (int i = 0; i < 2; ++i) {
        table.NPCKey.push_back("Sword");
        table.Ally.push_back(false);
        table.npcPosition.push_back(TransformValues(i * 4.0f, 0, 0, 0, 0, 0));
        table.canPatrol.push_back(i == 0);
        table.RespTime.push_back(0);
        table.spawnRadius.emplace_back();
    }
    table.PatrolPoints.resize(2);
    // Points count from 0. Points 0 and 1 lie on the ground, while point 2 hangs 5 above it and is
    // the one to be named.
    table.PatrolPoints[0].PatrolPoints = {{0, 0, 0}, {3, 0, 3}, {3, 5, 0}};
    // Hands the current templates back in, so that only the layout changes.
    EntityManager::SetNpcAssets(layout, EntityManager::NpcTemplates());
    manager->SetEntitiesTracking(0);
    ASSERT_TRUE(manager->CreateEntityFromSceneBuild(0));
    ASSERT_TRUE(manager->CreateEntityFromSceneBuild(1));
    // An NPC from a layout is named by its key and its row, here Sword0.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "npc Sword0: patrol point 2"));
    EXPECT_FALSE(log.Contains("patrol point 1"));
    EXPECT_FALSE(log.Contains("npc Sword1: home"));
}

// The template's CountAttackCombo of 3 and RestoreHitCount of 4 become the limits of the budget,
// while the counter itself starts at 0. An attack asked for at 0 must neither lock events nor take
// the counter below 0.
TEST_F(Npc, TheBudgetIsEmptyAfterSetUpAndAnEmptyBudgetStartsNoAttack) {
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc);
    EXPECT_EQ(npc->hitCounter, 0);
    npc->ExecuteAttack();
    EXPECT_EQ(npc->hitCounter, 0);
    EXPECT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
    EXPECT_EQ(npc->budget()._maxComboAttack, 3);
    EXPECT_FLOAT_EQ(npc->budget().restoreHitCounter, 4);
}

TEST_F(Npc, ABrainlessNpcStands) {
    AIEntity* npc = Mob("Stone", {1, 0, 1});
    ASSERT_TRUE(npc);
    EXPECT_EQ(npc->AI_Behaviour, nullptr);
    npc->ExecuteRessurection(true);
    // Updates the NPC directly for ten steps of a sixtieth of a second, without engine frames, so
    // any drift comes from its own update.
    for (int i = 0; i < 10; ++i) npc->ExecuteUpdate(1.0f / 60);
    EXPECT_NEAR(npc->BodyRoot()->position().x, 1, 1e-3f);
}

// The feet and head passes follow the camera: off for an NPC no camera sees, also once it
// rises (the character's resurrection used to turn them on regardless), on while it is seen.
TEST_F(Npc, FeetAndHeadPassesRunOnlyWhileACameraSeesTheNpcAlsoAfterItRises) {
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc && npc->SkinComponent);
    const HumanoidWrapper* body = npc->SkinComponent->wrapper();
    RenderMeshCaller* caller = npc->SkinComponent->GetRenderCaller();
    ASSERT_TRUE(body && caller);
    auto* mesh = caller->gameObject().GetComponent<engine::Renderer>();
    ASSERT_TRUE(mesh);
    // Forces what the renderer reports and refreshes visibility at once, so the effect can be
    // checked without running a frame.
    const auto look = [&](std::optional<bool> seen) {
        mesh->ForceVisibility(seen);
        engine.System<engine::Rendering>().UpdateVisibility();
    };
    const engine::Animator* animator = body->Animator.get();
    ASSERT_TRUE(animator);
    // Nothing has made the mesh visible yet, so this first rise happens unseen.
    npc->ExecuteRessurection(true);
    EXPECT_FALSE(body->IKIterationActive) << "unseen after rising";
    EXPECT_TRUE(animator->onAnimatorIK.Empty()) << "nothing listens to the pass unseen";
    look(true);
    EXPECT_TRUE(body->IKIterationActive) << "seen";
    EXPECT_EQ(animator->onAnimatorIK.Count(), 1u);
    // Rising again while seen must not switch the passes off either.
    npc->ExecuteRessurection(true);
    EXPECT_TRUE(body->IKIterationActive) << "seen after rising";
    look(false);
    EXPECT_FALSE(body->IKIterationActive) << "out of sight";
}

// Numbers that arrive from outside may name nothing. Special 0 of an NPC without specials, a
// negative index and an unknown spell must leave events unlocked or end in a log line, not in a
// lookup past the end.
TEST_F(Npc, PeersCallsAreChecked) {
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc);
    npc->CallSpecialSealed(0);  // it has no specials
    npc->CallSpecialSealed(-3);
    EXPECT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
    npc->ExecuteCastSpell(999, nullptr);
    EXPECT_TRUE(log.Contains("no spell 999"));
    EXPECT_TRUE(log.Contains("no special attack -3"));
}

// A special locks events while it runs, and a strike requested meanwhile waits in nextEventPQ. The
// request must neither interrupt the special nor get lost.
TEST_F(Npc, AStrikeAskedInASpecialsFrameRunsAfterTheSpecial) {
    AIEntity* npc = Mob("Boss", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    Frames(2);
    npc->CallSpecialSealed(0);
    npc->SetNextEvent(ControllableCharacter::kAttackEvent);
    Frames(5);
    // The special still runs and the strike still waits.
    EXPECT_TRUE(npc->InfoComponent.CurrentlyEventsLocked);
    EXPECT_EQ(npc->nextEventPQ, ControllableCharacter::kAttackEvent);
    Seconds(2);
    // An empty slot shows that the waiting strike was taken up once the special was over.
    EXPECT_EQ(npc->nextEventPQ, ControllableCharacter::kNoEvent);
}

TEST_F(Npc, ANumberedAttackTheComboLacksIsLoggedAndSkipped) {
    AIEntity* npc = Mob("Boss", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    // Lets the rise finish, so that a lock seen later can come only from the attack under test.
    Seconds(3);
    ASSERT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
    // One number just past the end of the two-hit combo and one below its start.
    for (int number : {2, -1}) {
        npc->ExecuteAttackNumber(number);
        EXPECT_FALSE(npc->InfoComponent.CurrentlyEventsLocked) << number;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no attack 2 in a combo of 2"));
    // The last valid number still starts an attack, so the checks above did not pass merely
    // because attacks were blocked.
    npc->ExecuteAttackNumber(1);
    EXPECT_TRUE(npc->InfoComponent.CurrentlyEventsLocked);
}

TEST_F(Npc, ItsArrowsAndSpellsLeaveThroughThePoolAndReachTheTargetsHandler) {
    struct Case {
        const char* what;
        int templ;
        // A plain function pointer takes only lambdas without captures. The spell ids can be used
        // inside them because they are constexpr.
        void (*act)(AIEntity&);
        const char* line;
    };
    constexpr int kFireballSpell = 1;
    constexpr int kPiercingShotSpell = 10;
    constexpr int kPiercingShotTemplate = 53;
    // A mob made by key goes by that key followed by "boss", so these lines name Archerboss.
    const Case cases[] = {
        {"bow attack", testing::kArrow, [](AIEntity& n) { n.ExecuteAttackNumber(0); },
         "npc Archerboss: arrow impact on player"},
        {"cast", testing::kFireball, [](AIEntity& n) { n.CastSpellById(kFireballSpell); },
         "character Archerboss: spell 1 impact"},
        {"physical cast", kPiercingShotTemplate,
         [](AIEntity& n) { n.CastSpellById(kPiercingShotSpell); },
         "character Archerboss: spell 10 impact"},
    };
    AIEntity* npc = Mob("Archer", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    // Near enough that aiming from the feet would send the shot over its head.
    CharacterEntity* player = Player({0, 0, 3});
    player->SetSide(true);
    player->SkinComponent->SetOnCharWrapperOwnerGUID("player");
    // Enough health to outlive all three shots. Each case starts again from 1000, so any lower
    // value means that this case hit.
    player->StatComponent.Hp().ChangeMaxValue(1000);
    Frames(2);
    npc->LockTarget(npc->LockColliderOf("player"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seconds(1);
        ASSERT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
        player->StatComponent.Hp().SetCurrent(1000);
        // Taken before the shot, so the checks compare against what was already out instead of
        // assuming 0.
        const size_t out = Out(c.templ);
        const size_t moving = manager->movingCount();
        c.act(*npc);
        // Keeps the highest count seen, because the projectile may already be back in the pool
        // when the loop ends. A peak of out + 1 means exactly one left the pool at a time.
        size_t most = out;
        // Stops at the first loss of health, or after 150 frames when the shot misses, and the
        // health check below then fails.
        for (int i = 0; i < 150 && player->StatComponent.Hp().Current() == 1000; ++i) {
            Frames(1);
            most = std::max(most, Out(c.templ));
        }
        EXPECT_EQ(most, out + 1);
        EXPECT_LT(player->StatComponent.Hp().Current(), 1000);
        EXPECT_TRUE(log.Contains(c.line));
        // Spent: back in the pool and off the moving list.
        Seconds(6);
        EXPECT_EQ(Out(c.templ), out);
        EXPECT_EQ(manager->movingCount(), moving);
    }
}

// The archer goes either with the arrow still drawn or with it in flight. In both cases the arrow
// must return to the pool, leave the moving list and do no damage.
TEST_F(Npc, AnArcherGoneMidShotLeavesNoArrowOutAndItsArrowHurtsNoOne) {
    struct Case {
        const char* what;
        const char* goneAfter;  // the log line after which the archer is removed
    };
    const Case cases[] = {{"drawn", "npc Archerboss: attack 0"},
                          {"flying", "npc Archerboss: arrow shot"}};
    CharacterEntity* player = Player({0, 0, 3});
    player->SetSide(true);
    player->SkinComponent->SetOnCharWrapperOwnerGUID("player");
    player->StatComponent.Hp().ChangeMaxValue(1000);
    // Set after the maximum is raised, so that the player starts at the full 1000.
    player->StatComponent.Hp().SetCurrent(1000);
    const size_t out = Out(testing::kArrow);
    const size_t moving = manager->movingCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wait below ends on a log line, so a line left from the previous case could end it
        // too early.
        log.Clear();
        AIEntity* npc = Mob("Archer", {});
        ASSERT_TRUE(npc);
        npc->ExecuteRessurection(true);
        Frames(2);
        npc->LockTarget(npc->LockColliderOf("player"));
        npc->ExecuteAttackNumber(0);
        for (int i = 0; i < 150 && !log.Contains(c.goneAfter); ++i) Frames(1);
        // Tells a line that was reached from a loop that just ran out of frames.
        ASSERT_TRUE(log.Contains(c.goneAfter));
        // Removal is by id; the next case then makes a new archer under the same key.
        manager->RemoveControlledEntity("Archerboss");
        Seconds(6);
        EXPECT_EQ(player->StatComponent.Hp().Current(), 1000);
        EXPECT_EQ(Out(testing::kArrow), out);
        EXPECT_EQ(manager->movingCount(), moving);
    }
}

// One row of the reward gates. The place and state of the player count only when player is true,
// and rewarded is the expected outcome.
struct Death {
    const char* what;
    bool player;
    engine::Vector3 playerAt;
    bool playerDead;
    bool rewarded;
};

class NpcDeath : public Npc, public ::testing::WithParamInterface<Death> {};

TEST_P(NpcDeath, RewardsGoOnlyToALivingPlayerNearTheBodyWhileEveryDeathIsADefeat) {
    const Death& c = GetParam();
    AIEntity* npc = Mob("Sword", {0, 0, 0});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    if (c.player) {
        CharacterEntity* p = Player(c.playerAt);
        p->dead = c.playerDead;
    }
    int defeated = 0;
    npc->Defeated += engine::Action<>([&] { ++defeated; });
    npc->ExecuteDeath();
    npc->ExecuteDeath();  // once only
    EXPECT_TRUE(npc->dead);
    EXPECT_EQ(defeated, 1);  // whatever the reward gates say
    EXPECT_EQ(exp, c.rewarded ? 40u : 0u);
    // Gold is not certain here, so the check asks the recorded rewards whether any was given. The
    // condition stops at rewarded, so the record is not read in the unpaid cases.
    EXPECT_EQ(gold, 0 + (c.rewarded && npc->lastRewards()->gold ? 5 : 0));
    if (c.rewarded) {
        ASSERT_EQ(bags.size(), 1u);
        EXPECT_EQ(bags[0].second, (std::vector<DropRow>{{31115, 2}}));  // 100 % drops
    } else {
        EXPECT_TRUE(bags.empty());
    }
    EXPECT_FALSE(npc->AI_Behaviour->Executable);
}

// The body lies at the origin. The near player at (3, 0, 4) is 5 units away and gets paid; 16
// units is too far.
INSTANTIATE_TEST_SUITE_P(Gates, NpcDeath,
                         ::testing::Values(Death{"near", true, {3, 0, 4}, false, true},
                                           Death{"16 units away", true, {16, 0, 0}, false, false},
                                           Death{"player dead", true, {1, 0, 0}, true, false},
                                           Death{"no player", false, {}, false, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "16
                             // units away" becomes "16_units_away". The names must also stay
                             // distinct after that change.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(Npc, AHitLeavesEveryPointItDidNotTake) {
    AIEntity* npc = Mob("Small", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    ASSERT_EQ(npc->StatComponent.Hp().Current(), 22);
    // The 9 points land in full, whatever the template's defence: 22 - 9 leaves 13.
    npc->GettedDamage("player", 9, 0, {});
    EXPECT_EQ(npc->StatComponent.Hp().Current(), 13);
}

TEST_F(Npc, WeaponHitsSpareDodgersAndParriesStaggerTheNpc) {
    struct Case {
        const char* what;
        bool dodge, parry, ignoreShield;
        bool damaged;
    };
    // A dodge or a parry alone spares the player, but ignoreShield lets the hit through a parry.
    const Case cases[] = {
        {"plain", false, false, false, true},
        {"dodging", true, false, false, false},
        {"parrying", false, true, false, false},
        {"parry ignored", false, true, true, true},
    };
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    npc->_attackRate = 50;
    CharacterEntity* player = Player({1, 0, 0});
    player->StatComponent.Hp().ChangeMaxValue(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, so health below 1000 speaks for this hit alone.
        player->StatComponent.Hp().SetCurrent(1000);
        player->InfoComponent.Dodge = c.dodge;
        player->InfoComponent.CanParry = c.parry;
        npc->ExecutePhysDamage("player", {1, 1, 0}, c.ignoreShield);
        EXPECT_EQ(player->StatComponent.Hp().Current() < 1000, c.damaged);
    }
    npc->ExecutePhysDamage("nobody", {}, false);  // unknown: nothing
}

TEST_F(Npc, AFallKillsWithoutALootBagButWithGoldAndExperience) {
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    Player({2, 0, 0});
    npc->ForceDead();
    Seconds(1);
    EXPECT_TRUE(npc->dead);
    // woLoot holds back the bag only; the experience is still paid.
    EXPECT_TRUE(npc->woLoot);
    EXPECT_TRUE(bags.empty());
    EXPECT_EQ(exp, 40u);
}

// The other NPC is within reach but not on the player's side, and the far character is on that
// side but 30 units off. A body can have several hit colliders, yet it must come back as one
// wrapper. Radius 0 finds nothing.
TEST_F(Npc, AnAreaSearchFindsPlayerSideBodiesOnce) {
    AIEntity* npc = Mob("Sword", {0, 0, 0});
    AIEntity* other = Mob("Small", {0, 0, 1.5f});
    ASSERT_TRUE(npc && other);
    CharacterEntity* player = Player({1.5f, 0, 0});
    player->SetSide(true);
    player->SkinComponent->SetOnCharWrapperOwnerGUID("player");
    CharacterEntity* far = Human("far");
    far->SetSide(true);
    far->BodyRoot()->SetPosition({30, 0, 0});
    // Gives the physics time to take in the new places before it is searched.
    Frames(2);
    const std::vector<EntityWrapper*> found = npc->SphereCastWrappers({0, 1, 0}, 2);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->OwnerGUID, player->InfoComponent.GUID);
    EXPECT_TRUE(npc->SphereCastWrappers({0, 1, 0}, 0).empty());
}

TEST_F(Npc, ANpcWithADeathEffectEndsItselfAfterItsRewardsEvenFromAFall) {
    AIEntity* npc = Mob("Ash", {});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    Player({2, 0, 0});
    npc->ForceDead();
    Seconds(1);
    EXPECT_TRUE(npc->dead);
    EXPECT_TRUE(npc->destroyed);
    EXPECT_EQ(exp, 40u);
    EXPECT_EQ(gold, 5);  // with a death effect the gold always comes
    Seconds(0.5f);
    // The entity ended itself but can still be read here, since the manager keeps it until this
    // removal.
    manager->RemoveControlledEntity(npc->InfoComponent.GUID);  // Destroy again: nothing
}

TEST_F(Npc, DestroyRunsOnceAndClearsDefeated) {
    AIEntity* npc = Mob("Sword", {});
    ASSERT_TRUE(npc);
    npc->Defeated += engine::Action<>([] {});
    // Called twice on purpose: the second call must change nothing. Destroying also drops the
    // subscribers of Defeated, and the navigator is gone after the next frame.
    npc->Destroy();
    npc->Destroy();
    EXPECT_TRUE(npc->destroyed);
    EXPECT_TRUE(npc->Defeated.Empty());
    engine.Frame(testing::kStep);
    EXPECT_EQ(Navigators(), 0u);
    manager->RemoveControlledEntity(npc->InfoComponent.GUID);
}

TEST_F(Npc, TheAggroBoxOrAHitStartsAFight) {
    AIEntity* npc = Mob("Sword", {0, 0, 0});
    ASSERT_TRUE(npc);
    npc->ExecuteRessurection(true);
    Player({2, 0, 0});
    // No frame has run since the player was placed, so the NPC is still waiting for a fight and it
    // is the hit that starts it.
    EXPECT_TRUE(npc->WantFightMessage);
    npc->GettedDamage("player", 10, 0, {});
    // State 0 is the fight; state 1 is the way back home.
    EXPECT_EQ(npc->AI_Behaviour->CurrentNumericState, 0);
    EXPECT_FALSE(npc->WantFightMessage);
    ASSERT_EQ(npc->net_hateDictionary.size(), 1u);
    // The hit is entered in the hate list with its damage of 10. Death empties the list, and a
    // later hit must not fill it again.
    EXPECT_EQ(npc->net_hateDictionary[0].second, 10);
    npc->ExecuteDeath();
    npc->GettedDamage("player", 10, 0, {});  // a dead NPC ignores it
    EXPECT_TRUE(npc->net_hateDictionary.empty());
}

// The aggro volume pairs with bodies only: a player walking in starts the fight, while the
// level and another NPC's hit box inside it hear nothing from it, and feet inside it stand
// on the floor.
TEST_F(Npc, TheAggroVolumeMeetsBodiesOnly) {
    AIEntity* npc = Mob("Sword", {0, 0, 0});
    AIEntity* other = Mob("Small", {-3, 0, -3});
    ASSERT_TRUE(npc && other);
    npc->ExecuteRessurection(true);
    const engine::Collider* volume = npc->SkinComponent->wrapper()->agrCollider.get();
    ASSERT_TRUE(volume);
    engine::SceneObject& rock = engine.CreateObject("Rock");
    rock.transform().SetPosition({3, 0.5f, -3});
    rock.AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* rockHears = rock.AddComponent<HeardFrom>();
    const std::vector<engine::Ref<engine::Collider>>& hitBoxes =
        other->SkinComponent->wrapper()->HitCollisions;
    ASSERT_FALSE(hitBoxes.empty());
    auto* hitBoxHears = hitBoxes[0]->gameObject().AddComponent<HeardFrom>();
    // Both listeners must know the volume before the frames run, or their zero counts would prove
    // nothing.
    rockHears->from = hitBoxHears->from = volume;
    Frames(2);
    // Still waiting after two frames with the rock and the other NPC near, so neither of them
    // started the fight.
    ASSERT_TRUE(npc->WantFightMessage);

    CharacterEntity* player = Player({3, 0, 0});
    player->SkinComponent->SetOnCharWrapperOwnerGUID("player");
    Frames(2);
    EXPECT_FALSE(npc->WantFightMessage);
    // Out of a room arrivals are not ranked: the fight itself names whom it heard.
    EXPECT_EQ(npc->AI_Behaviour->CurrentTargetGUID, "player");
    EXPECT_EQ(rockHears->enters, 0);
    EXPECT_EQ(hitBoxHears->enters, 0);

    float height = 0, center = 0;
    const engine::Vector3 ground =
        player->SkinComponent->wrapper()->FootIk.FixedColliderCorrection({1, 0, 1}, height, center);
    // Asked for at (1, 0, 1), inside the volume, the ground height must be the floor's 0 and not a
    // surface of the volume.
    EXPECT_NEAR(ground.y, 0, 1e-3f);
}

}  // namespace
}  // namespace tharnvale
