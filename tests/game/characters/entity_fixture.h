/*
 * Gives entity tests a floor with its top at y = 0, the shared EntityManager, and helpers that
 * advance the engine by frames or by seconds. The manager's character kinds and NPC assets are
 * static, so TearDown clears them before the base fixture goes; otherwise one test's setup would
 * leak into the next.
 */
#pragma once
// The body fixture with an entity manager, and characters made through it: humans from the
// male preset, standing on a floor.

#include <memory>
#include <string>

#include "engine/physics/box_collider.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/storages/world_storages.h"
#include "tests/game/characters/body_fixture.h"
#include "tests/game/characters/character_fixture.h"

namespace tharnvale::testing {

inline constexpr int kBlockSpark = 30;
inline constexpr int kBloodSplash = 38;
inline constexpr int kCastGlow = 39;
inline constexpr int kHealGlow = 40;
inline constexpr int kFireball = 41;
inline constexpr int kArrow = 43;
inline constexpr int kHuntingBowTemplate = 15;
inline constexpr std::uint32_t kHuntingBow = 22;

class EntityTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        SetBalanceDefaults();
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        manager = &Singleton<EntityManager>::Current();
    }
    void TearDown() override {
        EntityManager::SetCharacterKinds({});
        EntityManager::SetNpcAssets(nullptr, nullptr);
        BodyTest::TearDown();
    }

    CharacterEntity* Human(const std::string& id) {
        // The preset is copied, so a test can change the record without altering the shared
        // preset.
        auto record = std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        CharacterEntity* c = manager->CreateControlledEntities<CharacterEntity>(id, record);
        // Creation gives null when the id belongs to another kind of character.
        if (c) c->InfoComponent.GUID = id;
        return c;
    }
    void Frames(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Adding 0.5 rounds to the nearest frame; a quotient of 14.99 would otherwise be cut to 14.
    void Seconds(float s, float dt = kStep) { Frames(static_cast<int>(s / dt + 0.5f), dt); }

    EntityManager* manager = nullptr;
};

}  // namespace tharnvale::testing
