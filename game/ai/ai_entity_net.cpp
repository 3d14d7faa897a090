// The NPC in a room: who owns it, how a joining peer takes it or follows it, how it passes
// on when its owner leaves, and how it returns to local play. The hate list lives on the
// owner; a replica's list matters only when it inherits the NPC or receives its state.

#include <algorithm>

#include "engine/core/log.h"
#include "game/ai/ai_entity.h"
#include "game/ai/hate_list.h"
#include "game/ai/npc_room_link.h"
#include "game/characters/body/render_mesh_caller.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::Log;

namespace {

// The spell a second life casts as the NPC rises from a received death.
constexpr int kSecondLifeSpell = 15;

NpcRoomLink& Room() {
    return NpcRoomLink::Current();
}

}  // namespace

// --- roles ---

bool AIEntity::OwnedHere() const {
    const tharnvale::StreamComponent* stream = StreamComponent.get();
    return stream && Room().Owned(*stream);
}

tharnvale::StreamComponent* AIEntity::OwnStream() const {
    return InfoComponent.Sync && OwnedHere() ? StreamComponent.get() : nullptr;
}

AIEntity::NetRole AIEntity::Role() const {
    const tharnvale::StreamComponent* stream = StreamComponent.get();
    if (!stream && Net_InProgress) return NetRole::Negotiating;
    if (!InfoComponent.Sync || !stream) return NetRole::Local;
    return Room().Owned(*stream) ? NetRole::Owner : NetRole::Replica;
}

std::string AIEntity::NetOwnerName() const {
    switch (Role()) {
        case NetRole::Owner:
            return "self";
        case NetRole::Replica:
            return "other";
        default:
            return "none";
    }
}

void AIEntity::SayOwner() {
    std::string now = NetOwnerName();
    if (now == saidOwner_) return;
    saidOwner_ = std::move(now);
    Log::Info("NPC " + InfoComponent.GUID + ": owner " + saidOwner_);
}

void AIEntity::Bind(tharnvale::StreamComponent* stream) {
    StreamComponent = stream;
    InfoComponent.Sync = stream != nullptr;
}

void AIEntity::FollowStreamEnd(tharnvale::StreamComponent& stream) {
    if (!streamGone_) {
        std::weak_ptr<const bool> alive = lifeToken();
        streamGone_ = engine::Action<const std::string&>([this, alive](const std::string& who) {
            if (!alive.expired()) Net_CreateNewStream(who);
        });
    }
    if (!stream.OnDestroyed.Contains(streamGone_)) stream.OnDestroyed.Subscribe(streamGone_);
}

void AIEntity::BecomeReplica(tharnvale::StreamComponent& stream) {
    Net_InProgress = false;
    Bind(&stream);
    Room().AskState(stream);
    FollowStreamEnd(stream);
    if (AI_Behaviour) AI_Behaviour->BrainOff();
    Room().CountReady();
    SayOwner();
}

// --- hate from afar ---

void AIEntity::AddHateVal(const std::string& sender, int val) {
    if (!InfoComponent.Sync || OwnedHere()) {
        RecalcMobAgr(sender);
        return;
    }
    if (tharnvale::StreamComponent* stream = StreamComponent.get()) stream->AddHate(sender, val);
}

void AIEntity::Net_ClearCustomStr(const std::string& cashedGUID) {
    if (Room().Connected()) {
        if (!OwnedHere()) {
            // A replica keeps its list current, so that it never waits for a departed heir.
            if (InfoComponent.Sync) HateRemove(net_hateDictionary, cashedGUID);
            return;
        }
        if (HateListed(net_hateDictionary, cashedGUID) && net_hateDictionary.size() >= 2) {
            HateRemove(net_hateDictionary, cashedGUID);
            const std::string before = net_hateDictionary.front().first;
            HateSort(net_hateDictionary);
            if (net_hateDictionary.front().first != before)
                WantFightCallback.Raise(net_hateDictionary.front().first, true);
            return;
        }
        net_hateDictionary.clear();
        FindNearestTargets();
        return;
    }
    if (dead) return;
    InfoComponent.IgnoreIncomeDamage = false;
    Brain(true);
    net_hateDictionary.clear();
    FindNearestTargets();
}

// --- entering a room ---

void AIEntity::CheckLocallyAndSetStream() {
    if (!StreamComponent.get() && !Net_InProgress) Net_SetStreamComponent(nullptr);
}

void AIEntity::Net_SetStreamComponent(tharnvale::StreamComponent* stream) {
    tharnvale::StreamComponent* bound = StreamComponent.get();
    if (bound && stream) {
        if (stream == bound) return;
        if (Room().Precedes(*stream, *bound)) {
            YieldTo(*stream);
            return;
        }
        Log::Error("npc " + InfoComponent.GUID + ": a second stream was offered; it keeps its own");
        if (Room().Owned(*stream)) Room().DestroyStream(*stream);
        return;
    }
    if (!stream) {
        // Asked again (the room's creator and the mob creation both ask) it keeps the one.
        if (bound) return;
        InfoComponent.Sync = true;
        tharnvale::StreamComponent* made = Room().CreateStream();
        Bind(made);
        if (made) made->SetGUID(InfoComponent.GUID);
        SayOwner();
        return;
    }
    if (Room().Owned(*stream)) {
        Bind(stream);
        SayOwner();
        return;
    }
    if (dead || !Fighting()) {
        BecomeReplica(*stream);
        return;
    }
    // Fighting here: the brain goes on until the owner answers.
    Room().AskTakeover(*stream);
    Net_InProgress = true;
    Log::Info("npc " + InfoComponent.GUID + ": asks its owner to hand it over");
}

void AIEntity::YieldTo(tharnvale::StreamComponent& kept) {
    tharnvale::StreamComponent* bound = StreamComponent.get();
    Log::Info("npc " + InfoComponent.GUID + ": the room keeps " + kept.ownerNickname() +
              "'s stream; it follows that one");
    if (bound) {
        if (streamGone_) bound->OnDestroyed.Unsubscribe(streamGone_);
        if (Room().Owned(*bound)) {
            // The others may follow it: its end must not read as its player leaving.
            bound->OnDestroyed.Clear();
            bound->cashedOwnerID.clear();
            Room().DestroyStream(*bound);
        }
    }
    Bind(nullptr);
    if (AI_Behaviour) AI_Behaviour->BrainOff();
    BecomeReplica(kept);
}

void AIEntity::AwaitHeir(const std::string& heir) {
    const int wait = ++heirWaits_;
    std::weak_ptr<const bool> alive = lifeToken();
    Room().After(NpcRoomLink::heirWaitSeconds, engine::Action<>([this, alive, wait, heir] {
                     if (alive.expired() || wait != heirWaits_) return;
                     if (StreamComponent.get() || Net_InProgress || !Room().Connected()) return;
                     Log::Info("npc " + InfoComponent.GUID + ": no stream from " + heir +
                               "; it takes it on");
                     Net_InheritStream();
                 }));
}

void AIEntity::TakeWaitingStream() {
    if (StreamComponent.get() || Net_InProgress) return;
    tharnvale::StreamComponent* waiting = Room().StreamFor(InfoComponent.GUID);
    if (!waiting || Room().Owned(*waiting)) return;
    Log::Info("npc " + InfoComponent.GUID + ": takes the stream that waited for it");
    Net_SetStreamComponent(waiting);
}

// --- the owner's side of a joining peer ---

CharacterEntity::NetState AIEntity::Net_GetState() const {
    NetState state;
    state.hp = CurrentHP();
    state.respawnTime = net_latestTimeResp;
    state.hateIds = HateIds(net_hateDictionary);
    state.hateValues = HateValues(net_hateDictionary);
    return state;
}

bool AIEntity::Net_CanHandOver() const {
    if (dead || !SkinComponent || !SkinComponent->GetRenderCaller()) return false;
    // The owner's player may be watching it, or fighting it.
    return !SkinComponent->Renderable && !Fighting();
}

void AIEntity::Net_HandedOver(tharnvale::StreamComponent* stream) {
    if (stream) FollowStreamEnd(*stream);
    // The room may already count the requester as owner, when Brain would no longer reach
    // the model: the brain stops here whatever the order of the two.
    if (AI_Behaviour) AI_Behaviour->BrainOff();
    Log::Info("npc " + InfoComponent.GUID + ": handed over");
}

// --- the joining peer's side ---

void AIEntity::TransferResult(bool res, tharnvale::StreamComponent* stream) {
    if (!stream) return;
    if (!res) {
        Log::Info("npc " + InfoComponent.GUID + ": its owner keeps it");
        BecomeReplica(*stream);
        return;
    }
    stream->OnDestroyed.Clear();
    stream->cashedOwnerID.clear();
    engine::Ref<tharnvale::StreamComponent> handed = stream;
    std::weak_ptr<const bool> alive = lifeToken();
    Room().TransferToMe(*stream, engine::Action<>([this, handed, alive] {
        if (alive.expired()) return;
        Net_InProgress = false;
        Bind(handed.get());
        Room().CountReady();
        SayOwner();
    }));
}

void AIEntity::NET_SetAndApplyHP(int hp, float curRespTime, const std::vector<std::string>& agrList,
                                 const std::vector<int>& damageList) {
    BaseTickElement& health = StatComponent.Hp();
    hp = std::clamp(hp, 0, health.Max());
    health.SetCurrent(hp);
    if (AI_Behaviour) AI_Behaviour->BrainOff();
    if (hp <= 0) {
        if (SecondLife) {
            health.SetCurrent(health.Max());
            ExecuteCastSpell(kSecondLifeSpell, nullptr);
            SecondLife = false;
        } else if (!dead) {
            // Dead as the owner says, without the rewards of a death here.
            ControllableCharacter::ExecuteDeath();
        }
    } else if (dead) {
        // Killed here, alive at the owner: it rises at once, and pays nothing here.
        penalty = true;
        StopCurrentRoutine();
        net_latestTimeResp = kAlive;
        ControllableCharacter::ExecuteRessurection(true);
        // The rising refills every bar and leaves a replica's events locked, with no owner's
        // "Resed" ever to follow: it keeps the owner's HP and is unlocked now.
        health.SetCurrent(hp);
        Resed();
        if (SkinComponent) SkinComponent->ActiveIK(SkinComponent->Renderable);
    }
    net_latestTimeResp = curRespTime;
    net_hateDictionary = HateFrom(agrList, damageList);
}

// --- the owner leaves ---

void AIEntity::Net_CreateNewStream(const std::string& whoBeingDown) {
    // The stream is going away with its owner.
    StreamComponent = nullptr;
    InfoComponent.Sync = false;
    if (Room().Connected()) {
        HateRemove(net_hateDictionary, whoBeingDown);
        // The owner kept its list sorted; a replica's own hits came in unsorted.
        HateSort(net_hateDictionary);
        const std::optional<std::string> top = HateTop(net_hateDictionary);
        if (!top || *top == PlayerGUID()) {
            Net_InheritStream();
        } else {
            // The top player's peer inherits it and offers its new stream here.
            Log::Info("npc " + InfoComponent.GUID + ": waits for " + *top + " to take it");
            AwaitHeir(*top);
        }
        SayOwner();
        return;
    }
    if (dead) return;
    Brain(true);
    net_hateDictionary.clear();
    FindNearestTargets();
    SayOwner();
}

void AIEntity::Net_InheritStream() {
    tharnvale::StreamComponent* made = Room().CreateStream();
    Bind(made);
    if (made) made->SetGUID(InfoComponent.GUID);
    Log::Info("npc " + InfoComponent.GUID + ": inherited");
    SayOwner();
    if (net_latestTimeResp == kAlive) {
        if (net_hateDictionary.empty())
            FindNearestTargets();
        else
            RecalcMobAgr(net_hateDictionary.front().first);
        Brain(true);
        return;
    }
    StopCurrentRoutine();
}

// --- leaving the room ---

void AIEntity::Offline_Prepare() {
    if (!dead) {
        // Another player led the fight: the kill is not this player's.
        const std::optional<std::string> top = HateTop(net_hateDictionary);
        penalty = net_hateDictionary.size() >= 2 && top != PlayerGUID();
        net_hateDictionary.clear();
    }
    InfoComponent.Sync = false;
    if (tharnvale::StreamComponent* stream = StreamComponent.get()) stream->OnDestroyed.Clear();
    SayOwner();
}

void AIEntity::Offline_Ready() {
    if (dead) return;
    InfoComponent.CurrentlyEventsLocked = false;
    if (AI_Behaviour) AI_Behaviour->FixNavigator();
    Brain(true);
    ReArmAggro();
}

}  // namespace tharnvale
