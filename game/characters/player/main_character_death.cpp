// The player's character's death, its window's choices and its resurrection.

#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/player/player_death_services.h"

namespace tharnvale {

using engine::Log;

namespace {

constexpr int kFullHealthPercent = 100;

IPlayerDeathServices& Services() {
    return PlayerDeathServices::Current();
}

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

}  // namespace

// The action holds a bare `this`, and the death window may call it long after it was armed. The
// token is therefore tested at the moment of the call, before `this` is touched.
engine::Action<> MainCharacterEntity::WhileAlive(void (MainCharacterEntity::*operation)()) {
    return [token = lifeToken(), this, operation] {
        if (!token.expired()) (this->*operation)();
    };
}

void MainCharacterEntity::SaveStatus(int status, std::function<void()> then) {
    Log::Info("MainCharacterEntity: " + InfoComponent.GUID + " stores death status " +
              std::to_string(status));
    // The status is sent whether or not the character survives the wait; only `then` depends on
    // its life.
    Services().SendDead(status, [token = lifeToken(), then = std::move(then)] {
        // The store answers on the main thread; what follows waits one more turn of the
        // queue, so that whatever the store's completion started runs first.
        IApplication::Current().DeferredInvoke([token, then] {
            // The token is tested here, after both waits, because the character may go during
            // either one. An empty `then` is allowed.
            if (!token.expired() && then) then();
        });
    });
}

// Clearing the handle makes a second call harmless, and callers use this before each start so that
// only one death routine is held.
void MainCharacterEntity::StopDeathRoutine() {
    if (deathRoutine_.IsRunning()) Manager().StopRoutine(deathRoutine_);
    deathRoutine_ = {};
}

// --- the two ways to die ---

void MainCharacterEntity::ExecuteDeath() {
    if (Dying()) return;
    // Set before the store is asked, so a further blow while the answer is pending is turned away
    // by the test above.
    dying_ = true;
    if (InfoComponent.TargetLocked)
        if (CameraProccesor* camera = camera_.get()) camera->TryTargetLock();
    ControllableCharacter::ExecuteDeath();
    cantControll = true;
    SaveStatus(kStatusKilled, [this] {
        if (!Dying()) return;  // risen meanwhile
        StopDeathRoutine();
        deathRoutine_ = Manager().StartRoutine(DeathRoutine(true));
    });
}

// The mark is set when the fall begins, so a killing blow during the fall does not start a second
// death.
void MainCharacterEntity::ForceDead() {
    if (Dying()) return;
    dying_ = true;
    StartCurrentRoutineBeside(DeadFalling([this] { DeadByFall(); }));
}

// A fall does not pass through ExecuteDeath; `dead` and the loss of control are set by
// DeathRoutine. Passing false there withholds the free resurrection.
void MainCharacterEntity::DeadByFall() {
    Singleton<CameraProccesor>::Current().DeathCamera(BodyRoot());
    SaveStatus(kStatusFell, [this] {
        if (!Dying()) return;
        StopDeathRoutine();
        deathRoutine_ = Manager().StartRoutine(DeathRoutine(false));
    });
}

void MainCharacterEntity::DeadBy(int num) {
    if (num < kStatusAlive || num > kStatusFell)
        Log::Error("MainCharacterEntity: " + InfoComponent.GUID + " has the stored death status " +
                   std::to_string(num) + ", not -1..1; it is taken as a fall");
    // So 0 goes to ExecuteDeath, while 1 and -1 go to ForceDead without an error, and 7 goes there
    // after one.
    if (num == kStatusKilled)
        ExecuteDeath();
    else
        ForceDead();
}

// --- the death window ---

engine::Routine MainCharacterEntity::DeathRoutine(bool showRessurectVar) {
    // Taken before the wait, since afterwards the character may be gone and no member could be
    // read to find out.
    const std::weak_ptr<const bool> alive = lifeToken();
    cantControll = true;
    dead = true;
    Services().ShowDeathWindow();
    co_await engine::Seconds(kDeathChoiceDelay);
    // The token comes first, so `dead` is not read from a deleted character. A character that rose
    // during the wait gets no choices.
    if (alive.expired() || !dead) co_return;
    IPlayerDeathServices& services = Services();
    showRes = showRessurectVar && services.VideoAdsBuilded();
    const bool offerFree = showRes && !freeused;
    // A killed character with a video ready but the free chance spent has showRes true and
    // offerFree false, and sees only Return.
    if (offerFree)
        services.ShowButtonRessurectFree(WhileAlive(&MainCharacterEntity::UseFreeRessurection));
    services.ShowButtonReturn(WhileAlive(&MainCharacterEntity::ReturnPressed));
    services.ShowRessWindow(offerFree);
    Log::Info(std::string("MainCharacterEntity: the death window offers ") +
              (offerFree ? "the free resurrection and Return" : "Return"));
}

void MainCharacterEntity::UseFreeRessurection() {
    if (!dead) return;
    Log::Info("MainCharacterEntity: the rewarded video for the free resurrection");
    Services().ShowADSVideo([token = lifeToken(), this](bool paid) {
        if (!token.expired()) VideoEnded(paid);
    });
}

void MainCharacterEntity::VideoEnded(bool paid) {
    // The video takes time, and the character may have risen by another way meanwhile.
    if (!dead) return;
    if (!paid) {
        Log::Info("MainCharacterEntity: the video did not pay; the choice shows again");
        // `freeused` stays false on this path, so the free chance can be tried again.
        Services().ShowRessWindow(true);
        return;
    }
    ExecuteRessurection(false);
    freeused = true;
}

void MainCharacterEntity::ReturnPressed() {
    if (!dead) return;
    IPlayerDeathServices& services = Services();
    services.DeathPenalty();
    Log::Info("MainCharacterEntity: the death penalty is paid");
    // Online, the button is armed anew with LeaveRoom, so the second press does not pay the
    // penalty again.
    if (services.IsNet()) {
        // The second press leaves the room.
        services.ShowButtonReturn(WhileAlive(&MainCharacterEntity::LeaveRoom));
        return;
    }
    ReturnToCheckPoint();
}

void MainCharacterEntity::LeaveRoom() {
    // The return to the check point waits for the disconnect to report back.
    Services().Disconnect(WhileAlive(&MainCharacterEntity::ReturnToCheckPoint));
}

void MainCharacterEntity::ReturnToCheckPoint() {
    const std::optional<WorldEntry::Destination> to = Services().ResetMainCheckPointAfterDead();
    // The state changes only after the status is stored, so the world is not entered with the old
    // death still on record. The continuation captures the destination alone and needs no member.
    SaveStatus(kStatusAlive, [to] {
        IApplication& app = IApplication::Current();
        // A refused move leaves the character where it was: the restart raises it there
        // rather than leaving it dead.
        if (!to || to->sameWorld)
            app.RestartCurrentState();
        else
            app.AddNextState(to->state, false);
    });
}

// --- rising again ---

void MainCharacterEntity::AddRessurect() {
    if (!dead) {
        Log::Info("MainCharacterEntity: " + InfoComponent.GUID +
                  " is alive; the offered resurrection is ignored");
        return;
    }
    IPlayerDeathServices& services = Services();
    if (!services.DeathWindowOpen()) services.ShowDeathWindow();
    services.ShowButtonRessurect(WhileAlive(&MainCharacterEntity::RiseByOffer));
}

void MainCharacterEntity::RiseByOffer() {
    // The offer may be pressed after the character has already risen, so `dead` is tested again.
    if (dead) ExecuteRessurection(false);
}

void MainCharacterEntity::ExecuteRessurection(bool immediatly) {
    // Stopped first, so a routine still in its 1.5 s wait cannot arm choices for a character that
    // has risen.
    StopDeathRoutine();
    IPlayerDeathServices& services = Services();
    if (!immediatly) {
        // The window closes only once the status is stored, while position and health are sent
        // without waiting.
        SaveStatus(kStatusAlive, [] { Services().CloseDeathWindow(); });
        if (const engine::Transform* root = BodyRoot()) services.SendPosition(root->position());
        services.SendHealth(kFullHealthPercent);
    }
    cantControll = false;
    // Left set, this would make Dying turn away every later death.
    dying_ = false;
    services.ShowGamePlay();
    Singleton<CameraProccesor>::Current().SetTargetForFollow(BodyRoot(), false);
    ControllableCharacter::ExecuteRessurection(immediatly);
}

}  // namespace tharnvale
