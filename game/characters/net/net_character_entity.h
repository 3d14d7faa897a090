#pragma once
// Another player's character in the room as this device sees it. It has no brain and no
// input: it follows the owner's avatar stream, replays the actions the owner sends, shows
// hits on itself without reckoning their damage (its HP bar follows the owner's reports), and
// asks the owner for what only the owner may do (a mana burn, dropping its lock-on).
//
// Culling: squared distance d to the local main character. A shown character is culled when
// d > disableDistance; a culled one is shown again when d < enableDistance; in between it
// keeps its state. A culled character still takes the streamed position every physics step,
// so it is in the right place when it shows again.
//
// Following, each physics step while shown: a streamed position whose squared distance from
// the shown one is below tpDist is approached by step * 7 of the gap, farther ones are taken
// at once; the rotation turns towards the streamed one at the movement's rotation speed; the
// collider takes the streamed centre height and height.
//
// Sides: `inverse` is the local player's side inverted, fixed when the character is set up;
// the owner's answer to the side question makes the character an ally exactly when both
// players' flags are equal.
//
// Made by the entity manager's remote build (entity_manager_room.cpp). Main thread only.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/characters/entity/character_entity.h"

namespace tharnvale {

class NetCharacterEntity : public CharacterEntity {
public:
    static constexpr float kTpDist = 5;
    static constexpr float kEnableDistance = 9000;
    static constexpr float kDisableDistance = 10000;
    // The owner's maximum HP is not known here: a large pool keeps the replica alive while
    // the owner's reports set the bar.
    static constexpr int kReplicaHp = 10000;
    static constexpr float kStaggerSeconds = 1.0f;
    static constexpr int kStaminaRegenAfterBlock = 5;

    NetCharacterEntity();

    // --- overrides, in the base's slot order ---
    void Net_SetStreamComponent(tharnvale::StreamComponent* stream) override;
    void Net_OneSideDamage(const std::string& sender, int damaged, int disBalance,
                           const engine::Vector3& closedPoint) override;
    void Offline_Prepare() override;
    void ExecutePhysic() override;
    void ExecuteUpdate(float tickRate) override;
    void SetSide(bool ally) override;
    void SetWeapon(std::uint32_t id, int state, bool ignoreAnimator) override;
    void ExecuteDeath() override;
    void ExecuteAttack(int attackNum) override;
    void GettedDamage(const std::string& sender, int damaged, int disBalance,
                      const engine::Vector3& particlePos) override;
    void Destroy() override;
    void DropLockTarget() override;
    void ManaBurn(int manaburn) override;

    // --- set-up ---
    // Asks the owner for its side and defence, and announces the arrival.
    void CallSetSide();
    // Tags the body so that hits on it resolve to the owner's character id.
    void PrepareNet(const std::string& id);
    void FullActive(bool enable);

    // The arrival text for a character of that name, by the local player's side and whether
    // it joined another's world.
    static std::string ArrivalText(const std::string& name, bool localAlly, bool weAreJoined);

    // --- state, for the entity manager, tools and tests ---
    float tpDist = kTpDist;
    float enableDistance = kEnableDistance;
    float disableDistance = kDisableDistance;
    bool disabled = true;
    bool inverse = false;
    float directForward = 0;
    float directSide = 0;
    float currentFFrame = 0;
    // The owner's own side flag as its answer carried it.
    bool ownerAlly = false;
    // Set when the side answer came: the character is an ally of the local player.
    bool sideKnown = false;
    bool attackReplaying() const { return attackReplaying_; }
    bool staggered() const { return routine.IsRunning(); }
    std::string LogName() const override { return "remote player " + InfoComponent.GUID; }

private:
    // The local main character's body: the culling's reference point.
    engine::Transform* MainPlayerTransform();
    float SqrDistanceToMainPlayer();
    void EnableMovement(bool enable);
    engine::Routine Net_AttackRoutine(const HitInfo* hitInfo);
    engine::Routine Net_Disbalanced();
    engine::Component& RoutineHost();

    engine::Ref<engine::SceneObject> mainPlayerTransform_;
    engine::RoutineHandle routine;
    bool attackReplaying_ = false;
    bool announced_ = false;
};

}  // namespace tharnvale
