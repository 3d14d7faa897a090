/*
 * Turns summon and invade requests into RoomClient calls and follows the notifications that answer
 * them, keeping the flags and the signs in step. Requests return before their outcome is known:
 * connecting, creating and joining raise inProcces, and CreateRoom, JoinRoom and InvadeRandom do
 * nothing while it is set. OnNotification then moves the state on or undoes it. The flags are
 * static, while signs, request ids and search state belong to the instance from Current(). A sign
 * is listed in roomListEntries, spare in poolMarks, or the player's own in nashaMarka.
 */
#include "game/online/room_service_manager.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/rooms/room_connection.h"
#include "game/base/application.h"
#include "game/online/network_objects.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_names.h"

namespace tharnvale {
namespace {

using engine::rooms::RoomNotice;

constexpr float kStatusSeconds = 2.0f;

ISummonSign* SignOf(const engine::Ref<engine::Component>& ref) {
    // A null component and one that is no sign both give null, so callers need a single test.
    return dynamic_cast<ISummonSign*>(ref.get());
}

IRoomGameHooks& Hooks() {
    return IRoomGameHooks::Current();
}

}  // namespace

IRoomGameHooks& IRoomGameHooks::Current() {
    static IRoomGameHooks defaults;
    // With no hooks installed the base class's own methods answer, so callers never test for null.
    return current_ ? *current_ : defaults;
}

// Null when there is no engine, no room connection or no client, so each caller tests the result
// before sending anything.
engine::rooms::RoomClient* RoomServiceManager::Client() {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    auto* rooms = engine ? engine->FindSystem<engine::rooms::RoomConnection>() : nullptr;
    return rooms ? rooms->client() : nullptr;
}

double RoomServiceManager::Now() {
    return engine::Time::unscaledTime();
}

void RoomServiceManager::Awake() {
    // The connection outlives scene loads; so does the one who hears it.
    gameObject().SetPersistent(true);
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine) return;
    // The listener captures `this`, so its id is kept for OnDestroy to remove it before the object
    // goes. An id of 0 stands for not listening.
    listener_ = engine->System<engine::rooms::RoomConnection>().Listen(
        [this](const engine::rooms::RoomNotification& n) { OnNotification(n); });
}

void RoomServiceManager::OnDestroy() {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine || !listener_) return;
    if (auto* rooms = engine->FindSystem<engine::rooms::RoomConnection>())
        rooms->Unlisten(listener_);
    listener_ = 0;
}

void RoomServiceManager::Status(const std::string& text, float seconds) {
    engine::Log::Info("rooms: status " + text);
    Hooks().ShowStatus(text, seconds);
}

// --- operations ---

void RoomServiceManager::ConnectToServer() {
    // Raised before anything can fail, and lowered on each failure path below. On success it stays
    // up until the Connected notification lowers it.
    inProcces = true;
    Current();
    WeAreInGame = false;
    WeAreJoined = false;
    Hooks().SetIsJoined(false);
    Hooks().SetIsNet(false);
    HostProgress = kUnknownProgress;
    const std::string guid = Hooks().MainCharacterGUID();
    if (guid.empty()) {
        engine::Log::Error("rooms: no main character to connect with");
        inProcces = false;
        return;
    }
    // The room takes the player's nickname, the main character's id, from the ticket.
    Singleton<RealtimeDbProcessor>::Current().RoomTicket(
        guid, [guid](const engine::db::DbStatus& status, const engine::db::Snapshot& ticket) {
            const bool ok = status.ok();
            // One string carries either the ticket or the error text. It is taken here because the
            // posted function runs after the callback's references may be gone.
            const std::string text = ok ? ticket.ValueText() : status.ToString();
            IApplication::Post([ok, text, guid] {
                if (!ok) {
                    engine::Log::Error("rooms: no ticket for " + guid + ": " + text);
                    inProcces = false;
                    return;
                }
                std::string error;
                auto& rooms = engine::Engine::Current().System<engine::rooms::RoomConnection>();
                if (!rooms.Connect(text, &error)) {
                    engine::Log::Error("rooms: " + error);
                    inProcces = false;
                }
            });
        });
}

// Clears this side's state first, then ends in one of two ways. With a client, the Disconnected
// notification finishes the work and runs the continuation; without one, no notification is to be
// expected, so the rest is done here.
void RoomServiceManager::Disconnect(engine::Action<> disconnectact) {
    RoomServiceManager& self = Current();
    // The continuation is this request's alone; an earlier one does not run.
    self.disconnected = std::move(disconnectact);
    self.ForgetOwnSign(true);
    // The spare signs are cleared before HideListedSigns, which puts the listed ones into the
    // emptied pool. Disconnected() clears those when the service answers.
    for (const auto& ref : self.poolMarks)
        if (ISummonSign* sign = SignOf(ref)) sign->ClearCurrent();
    self.poolMarks.clear();
    self.HideListedSigns();
    self.invade_ = {};
    WeAreJoined = false;
    Connected = false;
    // Has to find WeAreInGame as it was, because it runs the offline hooks only for a player in a
    // room. It lowers the flag, so the Disconnected notification that follows does not run them
    // again.
    self.GameToOffline();
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    auto* rooms = engine ? engine->FindSystem<engine::rooms::RoomConnection>() : nullptr;
    if (rooms && rooms->client()) {
        engine::Log::Info("rooms: disconnecting");
        rooms->Disconnect();
        return;
    }
    // Nothing is connected: the service would report the disconnection at once.
    engine::Log::Info("RoomServiceManager (offline): Disconnect");
    WeAreInGame = false;
    inProcces = false;
    HostProgress = kUnknownProgress;
    FindPlayers = false;
    // Moved out of the member so that it runs once, and handed to DeferredInvoke instead of being
    // called from inside this request.
    if (engine::Action<> done = std::move(self.disconnected))
        IApplication::Current().DeferredInvoke(std::move(done));
}

void RoomServiceManager::CreateRoom(const engine::Vector3& position) {
    if (inProcces) return;
    inProcces = true;
    Ally = true;
    const std::string name =
        FormatRoomName(position, Hooks().CurrentCharacterName(), Hooks().MainCharacterGUID());
    engine::Log::Info("rooms: creating " + name);
    // The id is kept so that a later RequestFailed can be recognised as the answer to this
    // request.
    if (engine::rooms::RoomClient* client = Client())
        createRequest_ = client->CreateRoom(name, engine::rooms::RoomOptions{});
    // An own sign that still exists is kept, so there is at most one at a time.
    if (!OwnSign()) {
        if (ISummonSign* sign = TakeSign()) {
            sign->Place(position);
            sign->SetIgnored(true);  // its owner gets no prompt
            sign->Disabled();        // the join routine shows it
            nashaMarka = &sign->AsComponent();
        }
    }
}

void RoomServiceManager::JoinRoom(const std::string& roomName) {
    if (inProcces) return;
    inProcces = true;
    Ally = true;
    Status(kJoinText, kStatusSeconds);
    engine::Log::Info("rooms: joining " + roomName);
    if (engine::rooms::RoomClient* client = Client()) joinRequest_ = client->JoinRoom(roomName);
}

// Sends nothing itself. It arms the search with nextAt at the current time, so the first attempt
// is due at once. inProcces stays down, which lets State() read "searching" instead of "joining".
void RoomServiceManager::InvadeRandom() {
    if (inProcces) return;
    Ally = false;
    FindPlayers = true;
    invade_ = {};
    invade_.running = true;
    invade_.nextAt = Now();
}

void RoomServiceManager::CancelFindInvade() {
    FindPlayers = false;
    invade_ = {};
}

// The own sign goes at once, but the room flags change only when the LeftRoom notification
// arrives. Outside a room nothing is sent.
void RoomServiceManager::CloseRoom() {
    ForgetOwnSign(true);
    engine::Log::Info("rooms: leaving the room");
    if (engine::rooms::RoomClient* client = Client(); client && client->room()) client->LeaveRoom();
}

void RoomServiceManager::InstSyncObject() {
    StreamComponent* stream = NetworkObjects::Instantiate(kAvatarStreamTemplate, engine::Vector3{},
                                                          engine::Quaternion::identity());
    if (!stream) return engine::Log::Warning("rooms: no avatar stream was made");
    engine::Log::Info("rooms: avatar stream made");
    Hooks().SetStreamComponentForMainCharacter(*stream);
}

std::string RoomServiceManager::ArrivalText(const std::string& remoteName) {
    if (!Ally) return remoteName + " invaded your world";
    // WeAreJoined is true for a peer that is not the room's master: the guest reads "You have
    // joined Ann", the host "Ann has joined you".
    return WeAreJoined ? "You have joined " + remoteName : remoteName + " has joined you";
}

void RoomServiceManager::ShowArrival(const std::string& remoteName) {
    Status(ArrivalText(remoteName), kStatusSeconds);
}

bool RoomServiceManager::IsConnected() const {
    const engine::rooms::RoomClient* client = Client();
    return client && client->connected();
}

bool RoomServiceManager::IsMasterClient() const {
    const engine::rooms::RoomClient* client = Client();
    return client && client->isMaster();
}

StreamComponent* RoomServiceManager::Instantiate(std::string_view templateName,
                                                 const engine::Vector3& position,
                                                 const engine::Quaternion& rotation) {
    return NetworkObjects::Instantiate(templateName, position, rotation);
}

void RoomServiceManager::Destroy(StreamComponent* instance) {
    NetworkObjects::Destroy(instance);
}

std::string RoomServiceManager::State() const {
    // The order of the tests decides, since several flags can be up together. JoinedRoom raises
    // inProcces and IsNet at once, so "synchronising" must be tested before "joining". A host
    // already has WeAreInGame from CreatedRoom and reads "room".
    if (!Connected) return inProcces ? "connecting" : "offline";
    if (WeAreInGame) return "room";
    if (Hooks().IsNet() || joinRunning()) return "synchronising";
    if (inProcces) return "joining";
    if (FindPlayers) return "searching";
    return "lobby";
}

// --- signs ---

ISummonSign* RoomServiceManager::TakeSign() {
    // References to signs that are gone are dropped along the way, and a new sign is asked for
    // only when the pool runs out. The sign returned is in no list, so the caller must record it
    // or it cannot be pooled again. The result may be null.
    while (!poolMarks.empty()) {
        engine::Ref<engine::Component> last = poolMarks.back();
        poolMarks.pop_back();
        if (ISummonSign* sign = SignOf(last)) return sign;  // a scene load may have taken it
    }
    return Hooks().MakeSign();
}

void RoomServiceManager::ToPool(ISummonSign& sign) {
    sign.Disabled();
    poolMarks.emplace_back(&sign.AsComponent());
}

// The pointers are for immediate use: the next room list puts these signs back into the pool and
// may give them to other rooms.
std::vector<ISummonSign*> RoomServiceManager::ListedSigns() const {
    std::vector<ISummonSign*> signs;
    for (const auto& [name, ref] : roomListEntries)
        if (ISummonSign* sign = SignOf(ref)) signs.push_back(sign);
    return signs;
}

ISummonSign* RoomServiceManager::OwnSign() const {
    return SignOf(nashaMarka);
}

void RoomServiceManager::HideListedSigns() {
    for (const auto& [name, ref] : roomListEntries)
        if (ISummonSign* sign = SignOf(ref)) ToPool(*sign);
    // Cleared once the signs are pooled, so that no sign is both listed and spare.
    roomListEntries.clear();
}

// Expects roomListEntries to be empty, as after HideListedSigns. Otherwise an overwritten entry
// would drop its sign without returning it to the pool.
void RoomServiceManager::ShowCachedRooms() {
    for (const auto& [name, summary] : cachedRoomList) {
        const std::optional<SummonRoomName> read = ReadRoomName(name);
        if (!read) continue;  // no sign's room; its name says nowhere to stand
        ISummonSign* sign = TakeSign();
        if (!sign) {
            engine::Log::Warning("rooms: no sign could be made for " + name);
            return;
        }
        sign->Enable();
        sign->Place(read->position);
        sign->SetRoom(name, read->summoner);
        sign->SetIgnored(WeAreInGame);
        roomListEntries[name] = &sign->AsComponent();
    }
}

// With `destroy` the sign is cleared for good; without it, it goes to the pool for reuse. Having
// no own sign is fine and does nothing.
void RoomServiceManager::ForgetOwnSign(bool destroy) {
    ISummonSign* own = OwnSign();
    nashaMarka = nullptr;
    if (!own) return;
    if (destroy)
        own->ClearCurrent();
    else
        ToPool(*own);
}

void RoomServiceManager::OnRoomList(
    const std::map<std::string, engine::rooms::RoomSummary>& lobby) {
    // The lobby is taken as the whole list, not as changes. Hiding first fills the pool, so the
    // new signs reuse the old ones. Of three rooms with one closed, two are cached while the log
    // still says three.
    HideListedSigns();
    cachedRoomList.clear();
    for (const auto& [name, summary] : lobby)
        if (summary.open && summary.visible) cachedRoomList[name] = summary;
    engine::Log::Info("rooms: room list of " + std::to_string(lobby.size()) + " rooms");
    ShowCachedRooms();
}

// --- notifications ---

void RoomServiceManager::OnNotification(const engine::rooms::RoomNotification& n) {
    switch (n.kind) {
        case RoomNotice::Connected:
            Connected = true;
            inProcces = false;
            return;
        case RoomNotice::LobbyChanged:
            if (engine::rooms::RoomClient* client = Client()) OnRoomList(client->lobby());
            return;
        case RoomNotice::CreatedRoom:
            WeAreJoined = false;
            WeAreInGame = true;
            for (ISummonSign* sign : ListedSigns()) sign->SetIgnored(true);
            return;
        case RoomNotice::JoinedRoom:
            countPlayers = static_cast<int>(n.players);
            // A room found by the invasion search arrives with inProcces down, since InvadeRandom
            // does not raise it, so it is raised here for the synchronising that follows.
            inProcces = true;
            FindPlayers = false;
            invade_ = {};
            Status(kSyncText, kStatusSeconds);
            // The room's master is the host; any other actor has joined someone else's world.
            WeAreJoined = n.master != n.actor;
            for (ISummonSign* sign : ListedSigns()) sign->SetIgnored(true);
            StartJoinRoutine();
            Hooks().SetIsNet(true);
            return;
        case RoomNotice::PlayerEntered:
            ++countPlayers;
            return;
        case RoomNotice::PlayerLeft:
            // Stops at 1, which stands for this player.
            if (countPlayers > 1) --countPlayers;
            return;
        case RoomNotice::LeftRoom:
            return LeftRoom();
        case RoomNotice::RequestFailed:
            // Zero marks "no request pending" in both members, so a failure with request 0 must be
            // excluded or it would match them.
            if (n.request != 0 && (n.request == createRequest_ || n.request == joinRequest_)) {
                createRequest_ = joinRequest_ = 0;
                JoinFailed(n.detail);
            } else if (n.failed == engine::net::MessageKind::RoomJoinRandom) {
                engine::Log::Info("rooms: no world to invade: " + n.detail);
            }
            return;
        case RoomNotice::Disconnected:
            return Disconnected();
        default:
            return;
    }
}

void RoomServiceManager::JoinFailed(const std::string& why) {
    engine::Log::Warning("rooms: the room failed: " + why);
    Status(kFailText, kStatusSeconds);
    WeAreInGame = false;
    inProcces = false;
    sync_ = {};
    // Pooled, not cleared, so the next attempt can use the sign again.
    ForgetOwnSign(false);
    // A join that gave up leaves the room it entered; the left-room news ends the rest.
    if (engine::rooms::RoomClient* client = Client(); client && client->room()) client->LeaveRoom();
}

// Returns to the lobby: Connected is left alone and the signs are laid out again from the cached
// list. GameToOffline comes last and still finds WeAreInGame as it was in the room, which its
// offline hooks depend on.
void RoomServiceManager::LeftRoom() {
    countPlayers = 1;
    FindPlayers = false;
    inProcces = false;
    invade_ = {};
    sync_ = {};
    HideListedSigns();
    ShowCachedRooms();
    ForgetOwnSign(false);
    Hooks().SetIsJoined(false);
    Hooks().SetIsNet(false);
    HostProgress = kUnknownProgress;
    GameToOffline();
}

void RoomServiceManager::Disconnected() {
    Connected = false;
    Hooks().SetIsNet(false);
    Hooks().SetIsJoined(false);
    FindPlayers = false;
    inProcces = false;
    invade_ = {};
    sync_ = {};
    countPlayers = 1;
    HostProgress = kUnknownProgress;
    HideListedSigns();
    // HideListedSigns has just moved the listed signs into the pool, so this one loop clears both
    // kinds.
    for (const auto& ref : poolMarks)
        if (ISummonSign* sign = SignOf(ref)) sign->ClearCurrent();
    poolMarks.clear();
    // A connection lost in a room (not through Disconnect) leaves no one to play with.
    if (WeAreInGame) GameToOffline();
    WeAreJoined = false;
    // Run once: a later disconnection that no request started has no continuation.
    if (engine::Action<> done = std::move(disconnected)) {
        // Emptied before the call, because the continuation may itself request a disconnection and
        // store a new one, which clearing afterwards would erase.
        disconnected = {};
        done();
    }
}

void RoomServiceManager::GameToOffline() {
    // Held up while the hooks run, so that a room request made from inside them is turned away. It
    // ends lowered whatever it was before, so a caller cannot keep an operation marked as under
    // way across this call.
    inProcces = true;
    if (WeAreInGame) {
        Hooks().PrepareAllOffline();
        Hooks().DoForOffline();
        Hooks().PrepareFogs();
    }
    inProcces = false;
    WeAreInGame = false;
}

}  // namespace tharnvale
