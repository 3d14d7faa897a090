// A boss fight through its fog wall with the game's own characters: the boss made from its
// template, its brain switched by the fight, and its death ending the fight wherever the
// player stands (a boss killed from beyond the reward radius still ends it).

#include <gtest/gtest.h>

#include "game/ai/ai_entity.h"
#include "game/ai/models/ai_models.h"
#include "game/ai/npc_rewards.h"
#include "game/world/interactive_boss_fight.h"
#include "tests/game/characters/entity_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace tharnvale {
namespace {

class BossWall : public testing::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        InstallNpcKinds();
        NPCData warden;
        warden.Key = "Warden";
        warden.ID = testing::kHumanMale;
        warden.FightModel = AI_Models::BlackKnight;
        warden.Hp = 300;
        warden.Defence = {1, 1, 50};
        warden.ExpReward = 40;
        auto templates = std::make_shared<NPCConstructor>();
        templates->NPC = {warden};
        EntityManager::SetNpcAssets(std::make_shared<NPCB>(), templates);
        PlayerEntity::CurrentCharacter.GUID = "player";
        PlayerEntityOperator::weKnowBossProgress = {0};
        NpcRewards::Current().addExp = [this](std::uint32_t e) { exp += e; };
        WorldScreens::Set(&screens);
    }
    void TearDown() override {
        WorldScreens::Set(nullptr);
        NpcRewards::Reset();
        PlayerEntity::CurrentCharacter.GUID.clear();
        EntityTest::TearDown();
    }

    testing::RecordingScreens screens;
    std::uint32_t exp = 0;
};

TEST_F(BossWall, ABossKilledFromBeyondTheRewardRadiusEndsItsFight) {
    CharacterEntity* player = Human("player");
    player->BodyRoot()->SetPosition({0, 0, 0});
    engine::SceneObject& o = engine.CreateObject("FogWall 1");
    InteractiveBossFight& wall = *o.AddComponent<InteractiveBossFight>();
    wall.GlobalIndex = 1;
    wall.bossKey = "Warden";
    wall.Bpos = {60, 0, 0};
    wall.EndPointBoss = {50, 0, 0};
    wall.Activate();
    for (int i = 0; i < 200 && wall.phase() != InteractiveBossFight::Phase::Fight; ++i) {
        engine.Frame(1.0f / 60);
        screens.Tick(1.0f / 60);
    }
    ASSERT_EQ(wall.phase(), InteractiveBossFight::Phase::Fight);
    auto* boss = dynamic_cast<AIEntity*>(manager->GetCharacterEntity("Wardenboss"));
    ASSERT_NE(boss, nullptr);
    EXPECT_FALSE(boss->dead);
    EXPECT_NEAR(boss->BodyRoot()->position().x, 50, 0.5f);
    boss->ExecuteDeath();  // 50 units off: no reward
    EXPECT_EQ(exp, 0u);
    EXPECT_EQ(wall.phase(), InteractiveBossFight::Phase::Beaten);
    EXPECT_EQ(PlayerEntityOperator::weKnowBossProgress, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace tharnvale
