#pragma once
// The local player's character: the one controllable character registered under the player's
// character id while a world is loaded. On top of the controllable character it
//  - listens to the input hub and the camera's lock-on (SubscribeInput; Destroy removes
//    exactly those subscriptions, and the calculator's);
//  - takes its maxima, regeneration and defence from the player's calculator whenever that
//    recomputes (SetStats);
//  - uploads its position and health every sendTimePenetration seconds of physics steps,
//    except while dead or in a boss fight;
//  - checks stamina, arrows and a spell's requirements before acting, and says in the
//    one-line warning why an action was refused; a refused action pays nothing;
//  - turns two block presses less than parryTrashHold apart on the global clock into a
//    parry;
//  - deals its hits to local and remote characters, shows the numbers over them, and shakes
//    the camera on hits given and taken (main_character_hits.cpp);
//  - broadcasts world events as the room's master.
//
// A hit, a spell hit or a departure report naming a character that is no longer registered
// does nothing beyond the camera shake. A lock is matched to a departed character by the
// owner id of the target's body, never through the registry (it has already gone).
//
// Death and resurrection (main_character_death.cpp), through PlayerDeathServices:
//  - killed (ExecuteDeath): the lock released, the controllable character's death, status 0
//    stored, then the death window; fell (ForceDead, a death zone): 0.4 s of fall, the
//    death camera, status 1 stored, then the death window. From either start on the
//    character counts as dying (Dying): every further death signal does nothing, so one
//    status is stored and one death routine runs.
//  - each stored status's continuation is posted once more to the application's queue
//    before it acts; the death routine and every choice it arms hold the character's life
//    token and do nothing once the character is gone.
//  - the window 1.5 s later: the free resurrection (a killed character, a loaded rewarded
//    video, once per character object) and Return (the penalty; online a second press
//    leaves the room; then the last check point, status -1 stored, and the state that
//    enters it: the current one restarted, or the other world's).
//  - AddRessurect on a dead character arms the window's resurrect choice; on a living one
//    it does nothing. ExecuteRessurection(false) stores -1 (then closes the window), the
//    position and full health; (true) stores nothing. Both show the heads-up display.
//
// Main thread only.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/characters/controllable/controllable_character.h"

namespace tharnvale {

class CameraProccesor;
class EntityWrapper;
class InputWrapper;

class MainCharacterEntity : public ControllableCharacter {
public:
    static constexpr float kParryShakeDuration = 0.2f;
    static constexpr float kParryShakeStrength = 0.4f;
    static constexpr float kTakenShakeDuration = 0.2f;
    static constexpr int kParryStagger = 100;
    // The area search starts this far above its point and keeps bodies this much beyond
    // its radius.
    static constexpr float kAreaSearchLift = 1.4f;
    static constexpr float kAreaSearchReach = 1.7f;
    // Free aim looks this many degrees above the camera's pitch.
    static constexpr float kFreeAimLift = 5.0f;
    // A bow uploads its arrow stack each time the count falls to a multiple of this.
    static constexpr int kArrowUploadStep = 10;
    static constexpr const char* kFallingSender = "falling";

    MainCharacterEntity();
    ~MainCharacterEntity() override;

    // --- fields ---
    float parryTrashHold = 0.3f;
    float latestTimeParry = -99;
    // Movement input is ignored (while dead, and during cut-scenes).
    bool cantControll = false;
    int clicker = 0;
    float sendTime = 0;
    // Set while a boss-fight arena holds the player: no periodic upload.
    bool InBossFight = false;
    float sendTimePenetration = 38;
    bool showRes = false;
    bool freeused = false;

    // Saved death status.
    static constexpr int kStatusAlive = -1;
    static constexpr int kStatusKilled = 0;
    static constexpr int kStatusFell = 1;
    // From the death to its choices.
    static constexpr float kDeathChoiceDelay = 1.5f;

    // --- overrides, in slot order ---
    using ControllableCharacter::ExecuteAttack;
    using ControllableCharacter::ExecuteRoll;
    void Net_SetStreamComponent(tharnvale::StreamComponent* stream) override;
    void Net_ClearCustomStr(const std::string& cashedGUID) override;
    void ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record) override;
    void SetStats() override;
    void ExecutePhysic() override;
    void ExecuteDeath() override;
    void ExecuteRessurection(bool immediatly) override;
    void ExecuteCastSpell(int metaSpellID, std::shared_ptr<const MetaSpell> metaSpell) override;
    void GettedDamage(const std::string& sender, int damaged, int disBalance,
                      const engine::Vector3& point) override;
    void Destroy() override;
    void DefenceChanged() override;
    void AddRessurect() override;
    void ExecutePhysDamage(const std::string& ownerGuid, const engine::Vector3& closedPoint,
                           bool ignoreShield) override;
    void ExecutePhysicSpellDamage(const std::string& ownerGuid, int spellDamage, int disbalance,
                                  int collEffect) override;
    void ExecuteMagicSpellDamage(const std::string& ownerGuid, int spellDamage, int disbalance,
                                 int collEffect) override;
    void SetMovementDeltas(float vert, float hor) override;
    void ExecuteAttack() override;
    void SimpleAttack(int number) override;
    void ExecuteRoll() override;
    void ExecuteBlockShield() override;
    void PayAttack(int countSt) override;
    void AfterAttack() override;
    void SetCustomAttributes(std::span<const float> values) override;
    float CorrectXcor() override;
    void FallDamage(double val) override;

    // --- its own operations ---
    // A stored death applied at world entry: 0 killed, any other value a fall.
    void DeadBy(int num);
    void DeadByFall();
    // Dead, or on the way to it since a death signal (the fall's 0.4 s included).
    bool Dying() const { return dead || dying_; }
    void SubscribeInput();
    void Sprint(bool sprint);
    void WantSwapWeapon();
    void SyncEvent(int globalIndex, const std::string& v);
    // The camera shake of a poise hit of that size, from 0 (none) to 0.4.
    float StrenghtShake(int disbalance);
    std::vector<EntityWrapper*> SphereCastWrappers(const engine::Vector3& point,
                                                   float radius) override;

    bool inputSubscribed() const { return subscribed_; }

protected:
    void ForceDead() override;

private:
    enum class SpellKind { Physical, Magic };
    void SpellDamage(SpellKind kind, const std::string& ownerGuid, int spellDamage, int disbalance,
                     int collEffect);
    void UnsubscribeInput();
    void OnLockTarget(engine::SceneObject* target);
    void OnDodge() { ExecuteRoll(); }
    void OnBlock() { ExecuteBlockShield(); }
    void OnSwap() { WantSwapWeapon(); }
    void OnAttack() { SetEventAttack(); }
    void Shake(float duration, float strength);
    // Sends when this character is synchronised.
    bool Synchronised() const { return InfoComponent.Sync && StreamComponent.get(); }
    void Upload();

    // --- death (main_character_death.cpp) ---
    engine::Routine DeathRoutine(bool showRessurectVar);
    // Stores the status; `then` runs on the main thread, posted once more after the store.
    void SaveStatus(int status, std::function<void()> then);
    // An action that runs `operation` only while this character lives.
    engine::Action<> WhileAlive(void (MainCharacterEntity::*operation)());
    void UseFreeRessurection();
    void VideoEnded(bool paid);
    void ReturnPressed();
    void LeaveRoom();
    void ReturnToCheckPoint();
    void RiseByOffer();
    void StopDeathRoutine();

    // Where the subscriptions went, so that Destroy takes them from exactly there.
    engine::Ref<InputWrapper> input_;
    engine::Ref<CameraProccesor> camera_;
    bool subscribed_ = false;
    bool statsSubscribed_ = false;
    bool dying_ = false;
    engine::RoutineHandle deathRoutine_;
};

}  // namespace tharnvale
