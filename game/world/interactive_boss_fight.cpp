/*
 * Runs a boss fight as a chain of phases linked by screen fades. Activate fades to black, that
 * fade's callback sets the stage and makes the boss, and the callback of the fade back begins the
 * fight; a guest pauses in between until EventAndEntityReady. The callbacks test phase_ first, so
 * a fade that ends after the wall was put back to standing changes nothing. BOSSENTITY links the
 * wall to its boss from PrepareBs until ProgressUp or Stand lets it go.
 */
#include "game/world/interactive_boss_fight.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/fight_actors.h"
#include "game/world/interaction_prompt.h"
#include "game/world/room_guard.h"
#include "game/world/world_screens.h"

namespace tharnvale {

namespace {
using Op = PlayerEntityOperator;
}

const char* InteractiveBossFight::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::Standing:
            return "standing";
        case Phase::Intro:
            return "intro";
        case Phase::WaitingForHost:
            return "waiting";
        case Phase::Fight:
            return "fight";
        case Phase::Beaten:
            return "down";
    }
    return "?";
}

bool InteractiveBossFight::CheckGlobalDisabled() {
    return RoomGuardsBarriers();
}

void InteractiveBossFight::BeginExecuteInteractive() {
    // The guard sits here and not in Activate, so a fight started by a room event, which calls
    // Activate directly, is not held back by it.
    if (CheckGlobalDisabled()) return;
    // The base is not called: the prompt stays up while the fight starts.
    Activate();
}

void InteractiveBossFight::SetBlock(size_t i, bool on) {
    // An index past the list or a blocker that is gone is passed over, so a wall set up with fewer
    // blockers still runs its fight.
    if (i < blockExit.size())
        if (engine::SceneObject* block = blockExit[i].get()) block->SetActive(on);
}

// `open` true switches the fog wall and its trigger on; false takes both away, as Down does.
void InteractiveBossFight::SegmentOpen(bool open) {
    if (engine::SceneObject* wall = parent.get()) wall->SetActive(open);
    if (engine::BoxCollider* trigger = trigCollider.get()) trigger->SetEnabled(open);
}

void InteractiveBossFight::Activate() {
    if (phase_ != Phase::Standing) return;
    // Tested before anything is changed, so on failure there is nothing to undo and the wall can
    // be tried again.
    if (!FightActors::Current().BossTemplateExists(bossKey)) {
        engine::Log::Error(name() + ": no boss template '" + bossKey +
                           "', the fight does not start");
        return;
    }
    // Must be set before FadeIn: the fade may run its callback at once, and PrepareToShow returns
    // unless the phase is Intro.
    phase_ = Phase::Intro;
    engine::Log::Info(name() + ": fight " + std::to_string(GlobalIndex) + " intro");
    SegmentOpen(true);
    IFightActors& actors = FightActors::Current();
    if (Op::IsNet) actors.PlayerSyncEvent(GlobalIndex, kEventName);
    actors.PlayerDodge(true);
    IWorldScreens& screens = WorldScreens::Current();
    screens.HideHud();
    screens.FadeIn(engine::Bind(this, &InteractiveBossFight::PrepareToShow));
}

void InteractiveBossFight::PrepareToShow() {
    if (phase_ != Phase::Intro) return;
    IFightActors& actors = FightActors::Current();
    actors.PlayMusic(kBossMusic);
    actors.PlayerPlace(Ppos, Prot);
    actors.PlayerFreeze(true);
    SetBlock(0, true);
    SetBlock(1, false);
    // A guest stops with the screen black and the player frozen and dodging. MoveAfterOut, reached
    // through EventAndEntityReady, releases both.
    if (Op::IsJoined) {
        phase_ = Phase::WaitingForHost;
        return;
    }
    PrepareBs();
    // An empty id means PrepareBs has already called Abandon and the wall stands again, so there
    // is no boss to announce.
    if (BOSSENTITY.empty()) return;
    MoveAfterOut();
    if (Op::IsNet) actors.BossSendReady(BOSSENTITY, GlobalIndex);
}

void InteractiveBossFight::PrepareBs() {
    // ProgressUp is attached to the boss here; ProgressUp and Stand later pass the same binding to
    // BossForget to take it off.
    BOSSENTITY = FightActors::Current().MakeBoss(bossKey, Bpos, Brot, DefeatedAction());
    if (BOSSENTITY.empty()) {
        Abandon("its boss '" + bossKey + "' could not be made");
        return;
    }
    FightActors::Current().BossPlace(BOSSENTITY, Bpos, Brot);
}

void InteractiveBossFight::Abandon(const std::string& why) {
    engine::Log::Error(name() + ": " + why + "; the wall stands again");
    IFightActors& actors = FightActors::Current();
    actors.StopMusic();
    // Freeze and dodge are undone by hand because Stand does not touch them.
    actors.PlayerFreeze(false);
    actors.PlayerDodge(false);
    Stand();
    IWorldScreens& screens = WorldScreens::Current();
    screens.ShowHudExclusive();
    // The action is empty because no fight follows this fade.
    screens.FadeOut({}, false);
}

void InteractiveBossFight::MoveAfterOut() {
    // Both phases are let in, since a guest arrives from WaitingForHost and everyone else from
    // Intro. The phase stays as it is until StartFight, so a reset during the fade keeps the fight
    // from beginning.
    if (phase_ != Phase::Intro && phase_ != Phase::WaitingForHost) return;
    IFightActors& actors = FightActors::Current();
    actors.PlayerDodge(false);
    actors.PlayerFreeze(false);
    actors.PlayerInBossFight(true);
    actors.CameraToRig();
    // Moves the boss from Bpos to its fighting place before the fade from black is asked for, so
    // the jump is made behind the black screen.
    actors.BossPlace(BOSSENTITY, EndPointBoss, Brot);
    IWorldScreens& screens = WorldScreens::Current();
    screens.ShowHudExclusive();
    screens.FadeOut(engine::Bind(this, &InteractiveBossFight::StartFight), false);
}

void InteractiveBossFight::EventAndEntityReady() {
    if (phase_ != Phase::WaitingForHost) return;
    PrepareBs();
    if (BOSSENTITY.empty()) return;
    MoveAfterOut();
}

void InteractiveBossFight::StartFight() {
    if (phase_ != Phase::Intro && phase_ != Phase::WaitingForHost) return;
    phase_ = Phase::Fight;
    engine::Log::Info(name() + ": fight " + std::to_string(GlobalIndex) + " begins");
    if (engine::BoxCollider* trigger = trigCollider.get()) trigger->SetEnabled(false);
    IFightActors& actors = FightActors::Current();
    // A guest's copy of the boss keeps its brain off.
    if (!Op::IsJoined) actors.BossBrain(BOSSENTITY, true);
    actors.BossShowBar(BOSSENTITY);
    SetBlock(1, true);
}

void InteractiveBossFight::ProgressUp() {
    // Intro and WaitingForHost pass too, so a boss that falls before the fade has ended still
    // counts. StartFight then finds Beaten and returns.
    if (phase_ == Phase::Standing || phase_ == Phase::Beaten) return;
    phase_ = Phase::Beaten;
    engine::Log::Info(name() + ": boss " + std::to_string(GlobalIndex) + " fell");
    for (const auto& ref : ppat)
        if (engine::ParticleSystem* fog = ref.get()) fog->Stop(true);
    SetBlock(0, false);
    SetBlock(1, false);
    IFightActors& actors = FightActors::Current();
    actors.StopMusic();
    Op::SendBosses(GlobalIndex);
    actors.PlayerInBossFight(false);
    actors.BossCancel(BOSSENTITY);
    actors.BossForget(BOSSENTITY, DefeatedAction());
    // Cleared only now, because the two calls above still need the id.
    BOSSENTITY.clear();
    TakePromptDown(*this);
    // Switches off the wall's own object as the last step; Stand turns it on again.
    gameObject().SetActive(false);
}

void InteractiveBossFight::Skip() {
    FightActors::Current().CameraToRig();
    WorldScreens::Current().FadeIn(engine::Bind(this, &InteractiveBossFight::MoveAfterOut));
}

void InteractiveBossFight::Stand() {
    IFightActors& actors = FightActors::Current();
    if (!BOSSENTITY.empty()) {
        // The handler comes off before the id is dropped. Otherwise the old boss, falling later,
        // could end a new fight of this wall through ProgressUp.
        actors.BossForget(BOSSENTITY, DefeatedAction());
        BOSSENTITY.clear();
    }
    // Only a fight under way is wound up. Resetting a wall that stands or is beaten leaves the
    // music and the player's fight state alone.
    if (phase_ == Phase::Fight || phase_ == Phase::Intro || phase_ == Phase::WaitingForHost) {
        actors.PlayerInBossFight(false);
        actors.StopMusic();
    }
    phase_ = Phase::Standing;
    SetBlock(0, false);
    SetBlock(1, false);
    for (const auto& ref : ppat)
        if (engine::ParticleSystem* fog = ref.get(); fog && !fog->isPlaying()) fog->Play(true);
    gameObject().SetActive(true);
    SegmentOpen(true);
}

void InteractiveBossFight::Down() {
    // A running fight is wound up through Stand first, so its boss, music and blockers are not
    // left behind a wall marked as beaten.
    if (phase_ != Phase::Standing && phase_ != Phase::Beaten) Stand();
    phase_ = Phase::Beaten;
    SegmentOpen(false);
}

void InteractiveBossFight::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    // BOSSENTITY and phase_ are not listed: they belong to a running fight, not to the wall's
    // set-up.
    v("Ppos", Ppos);
    v("Prot", Prot);
    v("Bpos", Bpos);
    v("EndPointBoss", EndPointBoss);
    v("Brot", Brot);
    v("bossKey", bossKey);
    v("blockExit", blockExit);
    v("ppat", ppat);
    v("trigCollider", trigCollider);
    v("parent", parent);
}

ENGINE_COMPONENT(InteractiveBossFight);

}  // namespace tharnvale
