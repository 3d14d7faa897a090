/*
 * Carries out a boss fight's orders on the live game: the player, the boss, the camera and the
 * music. Characters are looked up afresh on each order instead of being kept as pointers, so an
 * order for one that is gone does nothing. A boss is known to the fight only by the id that
 * MakeBoss returns, which the later boss calls take. The fight reaches all this through
 * FightActors::Current, which prefers an installed replacement.
 */
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/ai/ai_entity.h"
#include "game/app/sound/audio_manager.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/characters/player/main_character_entity.h"
#include "game/data/storages/world_storages.h"
#include "game/progression/player_entity.h"
#include "game/world/fight_actors.h"

namespace tharnvale {

namespace {

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

// Null when the player's character is not registered or is of another type; callers must test it.
MainCharacterEntity* Player() {
    return dynamic_cast<MainCharacterEntity*>(
        Manager().GetCharacterEntity(PlayerEntity::MainCharacterGUID()));
}

// An empty id, as MakeBoss returns on failure, gives null, and so does a character that is not an
// AIEntity.
AIEntity* Boss(const std::string& id) {
    return id.empty() ? nullptr : dynamic_cast<AIEntity*>(Manager().GetCharacterEntity(id));
}

class GameFightActors final : public IFightActors {
public:
    void PlayerDodge(bool on) override {
        if (MainCharacterEntity* p = Player()) p->InfoComponent.Dodge = on;
    }
    // Freezing also zeroes the movement deltas, so none set earlier are left standing; unfreezing
    // only gives control back.
    void PlayerFreeze(bool frozen) override {
        MainCharacterEntity* p = Player();
        if (!p) return;
        if (frozen) p->SetMovementDeltas(0.0f, 0.0f);
        p->cantControll = frozen;
    }
    void PlayerPlace(const engine::Vector3& position, const engine::Vector3& euler) override {
        MainCharacterEntity* p = Player();
        if (!p || !p->MovementComponent) return;
        p->MovementComponent->ForceSetPosition(position);
        p->MovementComponent->ForceSetEulerAngles(euler);
    }
    void PlayerInBossFight(bool on) override {
        if (MainCharacterEntity* p = Player()) p->InBossFight = on;
    }
    void PlayerSyncEvent(int globalIndex, const std::string& v) override {
        if (MainCharacterEntity* p = Player()) p->SyncEvent(globalIndex, v);
    }

    bool BossTemplateExists(const std::string& key) const override {
        const auto& templates = EntityManager::NpcTemplates();
        return templates && templates->Find(key);
    }
    // The boss is handed over with its brain off, so it waits for BossBrain to switch it on. An
    // empty id means that no boss was made and defeated was not subscribed.
    std::string MakeBoss(const std::string& key, const engine::Vector3& position,
                         const engine::Vector3& euler, engine::Action<> defeated) override {
        AIEntity* boss = dynamic_cast<AIEntity*>(Manager().CreateMob(key, position, euler));
        if (!boss) return {};
        boss->ExecuteRessurection(true);
        boss->Defeated += defeated;
        boss->Brain(false);
        return boss->InfoComponent.GUID;
    }
    void BossPlace(const std::string& id, const engine::Vector3& position,
                   const engine::Vector3& euler) override {
        AIEntity* boss = Boss(id);
        if (!boss || !boss->MovementComponent) return;
        boss->MovementComponent->ForceSetPosition(position);
        boss->MovementComponent->ForceSetEulerAngles(euler);
    }
    void BossBrain(const std::string& id, bool on) override {
        if (AIEntity* boss = Boss(id)) boss->Brain(on);
    }
    void BossShowBar(const std::string& id) override {
        if (AIEntity* boss = Boss(id)) boss->BeginDrawUIBAR();
    }
    void BossCancel(const std::string& id) override {
        if (AIEntity* boss = Boss(id)) boss->Cancer();
    }
    // Undoes the subscription made in MakeBoss, so it takes the same action.
    void BossForget(const std::string& id, engine::Action<> defeated) override {
        if (AIEntity* boss = Boss(id)) boss->Defeated -= defeated;
    }
    void BossSendReady(const std::string& id, int globalIndex) override {
        // The room's replication of the ready call comes with the rooms; offline nothing
        // reaches here.
        engine::Log::Debug("[stand-in] StreamComponent.SendReadyBF(" + id + ", " +
                           std::to_string(globalIndex) + ")");
    }

    void CameraToRig() override { Singleton<CameraProccesor>::Current().SetMainDefault(); }
    void CameraToAnchor(engine::Transform& anchor) override {
        engine::Transform* camera = Singleton<CameraProccesor>::Current().GetMainCameraTransform();
        if (!camera) return;
        // Parented so that the camera follows the anchor as it moves. The pose is set after that,
        // which puts the camera right on the anchor whatever offset it had before.
        camera->SetParent(&anchor);
        camera->SetPositionAndRotation(anchor.position(), anchor.rotation());
    }
    void PlayMusic(const std::string& key) override {
        Singleton<AudioManager>::Current().PlayB(key);
    }
    void StopMusic() override { Singleton<AudioManager>::Current().StopPlayB(); }
};

}  // namespace

// The game's own actors are built on the first call that finds no replacement, and then stay for
// the rest of the run.
IFightActors& FightActors::Current() {
    static GameFightActors game;
    return current_ ? *current_ : game;
}

}  // namespace tharnvale
