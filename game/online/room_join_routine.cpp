// The routines of the room service manager that run over frames: the join routine on
// entering a room and the invasion search (see room_service_manager.h).

#include "engine/core/log.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {
namespace {

constexpr float kFindStatusSeconds = 3.0f;
constexpr double kFindRetrySeconds = 5.0;
constexpr std::uint32_t kMillisecondsPerSecond = 1000;

IRoomGameHooks& Hooks() {
    return IRoomGameHooks::Current();
}

// Networked objects of other peers that this peer can bind.
int BindableObjects(const engine::rooms::RoomClient* client) {
    if (!client || !client->room()) return 0;
    const engine::rooms::CurrentRoom& room = *client->room();
    int count = 0;
    for (const auto& [id, object] : room.objects)
        if (object.owner != room.you && Hooks().CanBind(object)) ++count;
    return count;
}

}  // namespace

void RoomServiceManager::Update() {
    if (sync_.phase != SyncPhase::None) StepJoinRoutine();
    if (invade_.running) StepInvade();
}

void RoomServiceManager::StartJoinRoutine() {
    const engine::rooms::RoomClient* client = Client();
    // The ping in whole seconds: below a second there is no wait.
    const std::uint32_t ping = client ? client->roundTripMs() : 0;
    sync_.phase = SyncPhase::Ping;
    sync_.resumeAt = Now() + ping / kMillisecondsPerSecond;
    sync_.deadline = Now() + joinTimeoutSeconds;
}

void RoomServiceManager::StepJoinRoutine() {
    const double now = Now();
    const bool master = !WeAreJoined;
    if (!master && sync_.phase != SyncPhase::Ping && now >= sync_.deadline) {
        const char* step =
            sync_.phase == SyncPhase::WaitHost ? "the host's progress" : "the room's objects";
        return JoinFailed(std::string("the join waited too long for ") + step);
    }
    switch (sync_.phase) {
        case SyncPhase::Ping:
            if (now < sync_.resumeAt) return;
            if (master) return FinishMaster();
            sync_.phase = SyncPhase::WaitObjects;
            [[fallthrough]];
        case SyncPhase::WaitObjects: {
            const int present = BindableObjects(Client());
            if (present == 0) return;
            engine::Log::Info("rooms: join counts " + std::to_string(present) + " objects");
            Hooks().Net_ObjectsSyncedCount(present);
            sync_.counted = present;
            sync_.phase = SyncPhase::Counting;
            return;
        }
        case SyncPhase::Counting: {
            // An object that reaches the room while the guest counts (a third player's
            // avatar) counts itself down when it is ready like the others: it must be
            // counted too, or its readiness stands in for an NPC stream still settling.
            const int present = BindableObjects(Client());
            if (present > sync_.counted) {
                engine::Log::Info("rooms: join counts " + std::to_string(present - sync_.counted) +
                                  " more objects");
                Hooks().Net_ObjectsSyncedAdd(present - sync_.counted);
                sync_.counted = present;
                return;
            }
            if (!Hooks().Net_ObjectsSynced()) return;
            Hooks().SetAllSyncWhatWeWantedLocaly();
            InstSyncObject();
            sync_.phase = SyncPhase::WaitHost;
            [[fallthrough]];
        }
        case SyncPhase::WaitHost:
            if (HostProgress < kUnknownProgress + 1) return;
            return FinishGuest();
        case SyncPhase::None:
            return;
    }
}

void RoomServiceManager::FinishMaster() {
    sync_ = {};
    if (ISummonSign* own = OwnSign()) own->Enable();
    Hooks().PrepareAllSync();
    InstSyncObject();
    inProcces = false;
    engine::Log::Info("rooms: hosting, synchronised");
}

void RoomServiceManager::FinishGuest() {
    sync_ = {};
    Hooks().SetIsJoined(true);
    Hooks().PrepareFogs();
    Hooks().HideAllPrompts();
    WeAreInGame = true;
    inProcces = false;
    engine::Log::Info("rooms: joined, synchronised");
}

void RoomServiceManager::StepInvade() {
    const double now = Now();
    if (now < invade_.nextAt) return;
    if (invade_.asked && invade_.accepted) {
        // The last request went out; what it finds the room's notifications tell.
        invade_ = {};
        return;
    }
    Status(kFindText, kFindStatusSeconds);
    engine::rooms::RoomClient* client = Client();
    invade_.asked = true;
    invade_.accepted = client && client->connected() && !client->room();
    if (invade_.accepted) client->JoinRandomRoom();
    invade_.nextAt = now + kFindRetrySeconds;
}

}  // namespace tharnvale
