/*
 * Drives the gate's opening cut-scene as a chain of screen-fade callbacks. running_ spans it from
 * Activate to ProgressUp, and prepared_ marks that its end has been handled. A callback can still
 * arrive after a skip or a reset, so MoveAfterOut, Skip and OnPrepared test both flags first. The
 * timed routine and Skip lead to the same OnPrepared.
 */
#include "game/world/interactive_open_gate.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/fight_actors.h"
#include "game/world/interaction_prompt.h"
#include "game/world/room_guard.h"
#include "game/world/world_screens.h"

namespace tharnvale {

namespace {
using Op = PlayerEntityOperator;
}

bool InteractiveOpenGate::CheckGlobalDisabled() {
    // Replaces the base test, so `Ignored` plays no part for gates.
    return RoomGuardsBarriers();
}

bool InteractiveOpenGate::open() const {
    const engine::SceneObject* shown = gateStat.get();
    // Without a static gate to ask, the object's own state decides, because SegmentOpened switches
    // it off on opening.
    return shown ? shown->activeSelf() : !gameObject().activeSelf();
}

void InteractiveOpenGate::BeginExecuteInteractive() {
    // Tested again at the press, since the barriers may have come under guard after the prompt
    // went up.
    if (CheckGlobalDisabled()) return;
    Activate();
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveOpenGate::SegmentOpened(bool open) {
    if (engine::SceneObject* closed = gatePAn.get()) closed->SetActive(!open);
    if (engine::SceneObject* opened = gateStat.get()) opened->SetActive(open);
    gameObject().SetActive(!open);
}

void InteractiveOpenGate::Activate() {
    if (running_) return;
    running_ = true;
    prepared_ = false;
    engine::Log::Info(name() + ": gate " + std::to_string(GlobalIndex) + " opening");
    // Starts from the closed state, so the animated gate is the one showing when its clip plays.
    SegmentOpened(false);
    IFightActors& actors = FightActors::Current();
    if (Op::IsNet) actors.PlayerSyncEvent(GlobalIndex, kEventName);
    actors.PlayerDodge(true);
    actors.PlayerFreeze(true);
    IWorldScreens& screens = WorldScreens::Current();
    screens.HideHud();
    screens.FadeIn(engine::Bind(this, &InteractiveOpenGate::PrepareToShow));
}

void InteractiveOpenGate::PrepareToShow() {
    if (engine::SceneObject* anchor = cameraParent.get())
        FightActors::Current().CameraToAnchor(anchor->transform());
    if (engine::Animation* clip = cameraAnimation.get()) clip->Play();
    if (engine::Animation* clip = gateAnimation.get()) clip->Play();
    IWorldScreens& screens = WorldScreens::Current();
    screens.SubscribeSkip(engine::Bind(this, &InteractiveOpenGate::Skip));
    screens.FadeOut(engine::Bind(this, &InteractiveOpenGate::MoveAfterOut), true);
}

void InteractiveOpenGate::MoveAfterOut() {
    if (!running_ || prepared_) return;
    playRoutine = StartRoutine(Play());
}

engine::Routine InteractiveOpenGate::Play() {
    // The wait starts when the screen has cleared, but the clips started before that fade: with
    // fullTime 3 and a one-second fade, they have had about 4 seconds when the closing fade
    // begins.
    co_await engine::Seconds(fullTime);
    WorldScreens::Current().FadeIn(engine::Bind(this, &InteractiveOpenGate::OnPrepared));
}

void InteractiveOpenGate::Skip() {
    if (!running_ || prepared_) return;
    FightActors::Current().CameraToRig();
    // The timer must not survive the skip, or it would ask for another fade to black.
    StopRoutine(playRoutine);
    playRoutine = {};
    WorldScreens::Current().FadeIn(engine::Bind(this, &InteractiveOpenGate::OnPrepared));
}

void InteractiveOpenGate::OnPrepared() {
    // The timer and repeated skips can each lead here; the first arrival sets prepared_ and later
    // ones return.
    if (!running_ || prepared_) return;
    prepared_ = true;
    IFightActors& actors = FightActors::Current();
    actors.PlayerFreeze(false);
    actors.PlayerDodge(false);
    if (engine::Animation* clip = cameraAnimation.get()) clip->Stop();
    if (engine::Animation* clip = gateAnimation.get()) clip->Stop();
    actors.CameraToRig();
    IWorldScreens& screens = WorldScreens::Current();
    screens.ShowHudExclusive();
    // Taken down explicitly, because SegmentOpened(true) switches the object off and that reports
    // no exit.
    TakePromptDown(*this);
    SegmentOpened(true);
    screens.FadeOut(engine::Bind(this, &InteractiveOpenGate::ProgressUp), false);
}

void InteractiveOpenGate::ProgressUp() {
    running_ = false;
    engine::Log::Info(name() + ": gate " + std::to_string(GlobalIndex) + " open, progress " +
                      std::to_string(upProgressFor));
    Op::SetProgress(upProgressFor);
}

void InteractiveOpenGate::SetOpenByProgress(bool open) {
    if (running_) {
        StopRoutine(playRoutine);
        playRoutine = {};
        if (engine::Animation* clip = cameraAnimation.get()) clip->Stop();
        if (engine::Animation* clip = gateAnimation.get()) clip->Stop();
        // With running_ cleared, fade callbacks still pending for MoveAfterOut or OnPrepared
        // return at their guards.
        running_ = false;
    }
    prepared_ = false;
    SegmentOpened(open);
}

void InteractiveOpenGate::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("gateAnimation", gateAnimation);
    v("cameraAnimation", cameraAnimation);
    v("cameraParent", cameraParent);
    v("fullTime", fullTime);
    v("upProgressFor", upProgressFor);
    v("gatePAn", gatePAn);
    v("gateStat", gateStat);
}

ENGINE_COMPONENT(InteractiveOpenGate);

}  // namespace tharnvale
