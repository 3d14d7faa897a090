/*
 * Registers the driver commands for rooms and a listener that logs room notifications. "rooms"
 * works on the connection's RoomClient directly, "room" goes through the matchmaking interface and
 * the manager's listed signs, and "expect-room" polls the manager until a value matches. Most
 * commands only start a request and end their step at once. The outcome comes later, so a script
 * has to wait with expect-room or on a logged line before it relies on one.
 */
#include "game/online/room_script_commands.h"

#include <chrono>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/rooms/room_connection.h"
#include "engine/runner/script.h"
#include "game/base/application.h"
#include "game/base/singleton.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_matchmaking.h"
#include "game/online/room_names.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;
using engine::rooms::RoomNotice;

// Returned by reference so that SetRoomSignWalker can assign through it. It is empty until then,
// which Room tests before calling it.
RoomSignWalker& Walker() {
    static RoomSignWalker walker;
    return walker;
}
using engine::rooms::RoomNotification;

// Only the Connected and LobbyChanged cases use the client; the others print what the notification
// itself carries, so they need no client.
void LogNotification(engine::rooms::RoomConnection& rooms, const RoomNotification& n) {
    engine::rooms::RoomClient* client = rooms.client();
    switch (n.kind) {
        case RoomNotice::Connected:
            return engine::Log::Info("rooms: connected as " + client->nickname());
        case RoomNotice::LobbyChanged: {
            std::string names;
            // Names are joined with ", ": rooms A and B are logged as "rooms: lobby 2 rooms: A,
            // B".
            for (const auto& [name, summary] : client->lobby())
                names += (names.empty() ? "" : ", ") + name;
            return engine::Log::Info("rooms: lobby " + std::to_string(client->lobby().size()) +
                                     " rooms: " + names);
        }
        case RoomNotice::CreatedRoom:
            return engine::Log::Info("rooms: created " + n.name);
        case RoomNotice::JoinedRoom:
            return engine::Log::Info(
                "rooms: joined " + n.name + " as actor " + std::to_string(n.actor) + " with " +
                std::to_string(n.players) + " players, master " + std::to_string(n.master));
        case RoomNotice::LeftRoom:
            return engine::Log::Info("rooms: left " + n.name);
        case RoomNotice::PlayerEntered:
            return engine::Log::Info("rooms: player entered " + n.name);
        case RoomNotice::PlayerLeft:
            return engine::Log::Info("rooms: player left " + n.name);
        case RoomNotice::MasterSwitched:
            return engine::Log::Info("rooms: master is now actor " + std::to_string(n.actor));
        case RoomNotice::Event:
            return engine::Log::Info("rooms: event " + std::to_string(n.code) + " from actor " +
                                     std::to_string(n.sender));
        case RoomNotice::RequestFailed:
            return engine::Log::Warning("rooms: refused: " + n.detail);
        case RoomNotice::Disconnected:
            return engine::Log::Info("rooms: disconnected: " + n.detail);
        default:
            return engine::Log::Debug(std::string("rooms: ") +
                                      engine::rooms::RoomNoticeName(n.kind));
    }
}

// The character's ticket from the database, then the connection, back on the main thread.
void Connect(const std::string& name) {
    // Two requests in a chain: the character list turns the name into a key, and the key asks for
    // the ticket. The command's step has ended by the time either fails, so failures show only in
    // the log.
    Singleton<RealtimeDbProcessor>::Current().UploadCharList([name](
                                                                 const AccountCharacterList& list) {
        std::string guid;
        // Names and keys run in parallel, and the shorter list bounds the loop. It does not stop
        // at a match, so of two characters with the same name the last one's key is used.
        for (std::size_t i = 0; i < list.names.size() && i < list.keys.size(); ++i)
            if (list.names[i] == name) guid = list.keys[i];
        if (guid.empty()) return engine::Log::Error("rooms: the account has no character " + name);
        Singleton<RealtimeDbProcessor>::Current().RoomTicket(
            guid, [](const engine::db::DbStatus& status, const engine::db::Snapshot& ticket) {
                if (!status.ok())
                    return engine::Log::Error("rooms: no ticket: " + status.ToString());
                // Copied out as text because the posted function runs later and must not hold on
                // to the callback's reference parameters.
                const std::string text = ticket.ValueText();
                IApplication::Post([text] {
                    std::string error;
                    auto& rooms = engine::Engine::Current().System<engine::rooms::RoomConnection>();
                    if (!rooms.Connect(text, &error)) engine::Log::Error("rooms: " + error);
                });
            });
    });
}

// --- the summon and invasion play ---

ScriptStep Room(const Args& a) {
    RoomServiceManager& manager = RoomServiceManager::Current();
    if (a[0] == "connect") {
        IRoomMatchmaking::Current().ConnectToServer();
    } else if (a[0] == "sign") {
        const std::optional<engine::Vector3> at = IRoomGameHooks::Current().MainCharacterPosition();
        if (!at) return ScriptStep::Fail("room sign: no player character to place it by");
        IRoomMatchmaking::Current().CreateRoom(*at);
    } else if (a[0] == "use-sign") {
        ISummonSign* chosen = nullptr;
        std::string seen;
        // The loop goes on after a sign is chosen, since `seen` lists every summoner for the
        // failure message. With signs of Ann and Bob, "room use-sign Bob" takes the second; "room
        // use-sign Cid" fails with "saw Ann, Bob".
        for (ISummonSign* sign : manager.ListedSigns()) {
            const std::optional<SummonRoomName> read = ReadRoomName(sign->roomName());
            // A name that cannot be read counts as an empty summoner instead of ending the search.
            const std::string summoner = read ? read->summoner : "";
            seen += (seen.empty() ? "" : ", ") + summoner;
            if (!chosen && (a.size() == 1 || summoner == a[1])) chosen = sign;
        }
        if (!chosen)
            return ScriptStep::Fail("room use-sign: expected a sign" +
                                    (a.size() > 1 ? " of " + a[1] : std::string()) + ", saw " +
                                    (seen.empty() ? "none" : seen));
        // Calling an empty std::function would throw, so a missing walker becomes a failed step. A
        // missing sign is reported first.
        if (!Walker())
            return ScriptStep::Fail("room use-sign: nothing here walks the player to a sign");
        engine::Log::Info("rooms: walking to the sign of " + chosen->roomName());
        // The walker's step becomes this command's step, so its conditions decide when the command
        // is finished.
        return Walker()(*chosen);
    } else if (a[0] == "invade") {
        IRoomMatchmaking::Current().InvadeRandom();
    } else if (a[0] == "leave") {
        IRoomMatchmaking::Current().CloseRoom();
    } else if (a[0] == "disconnect") {
        IRoomMatchmaking::Current().Disconnect({});
    } else {
        return ScriptStep::Fail("unknown room command '" + a[0] + "'");
    }
    return {};
}

// Empty text accepts the arguments; anything else is the reason for refusing them. The name after
// use-sign is not checked here, because which signs are listed is known only when the command
// runs.
std::string CheckRoom(const Args& a) {
    static const char* const kAlone[] = {"connect", "sign", "invade", "leave", "disconnect"};
    for (const char* word : kAlone)
        if (a[0] == word) return a.size() == 1 ? "" : "room " + a[0] + " takes nothing more";
    if (a[0] == "use-sign") return {};
    return "room connect|sign|use-sign [NAME]|invade|leave|disconnect, not '" + a[0] + "'";
}

// What expect-room reads, as it prints it.
std::string Seen(const std::string& kind) {
    // The values are the same words CheckExpectRoom accepts, since ExpectRoom compares them as
    // text. Any kind but the first three reads as the side, so unknown kinds must be refused
    // beforehand. The side is a flag that keeps its last value between rooms, so it may match
    // before a room is entered.
    RoomServiceManager& manager = RoomServiceManager::Current();
    if (kind == "state") return manager.State();
    if (kind == "players") return std::to_string(manager.countPlayers);
    if (kind == "master") return manager.IsMasterClient() ? "true" : "false";
    return RoomServiceManager::Ally ? "ally" : "enemy";
}

ScriptStep ExpectRoom(const Args& a) {
    const std::string kind = a[0], wanted = a[1];
    // Dereferenced without a test: this relies on CheckExpectRoom having refused an S that is no
    // number.
    const double seconds = *engine::ScriptNumber(a[3]);
    // Going through a double duration keeps fractions, so "within 0.5" waits half a second. The
    // steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    ScriptStep step;
    // The lambdas hold copies, because they are called after this function and its arguments are
    // gone.
    step.until = [kind, wanted] { return Seen(kind) == wanted; };
    // The failure names what was seen at the end.
    step.untilFailed = [kind, wanted, deadline, text = a[3]]() -> std::string {
        if (std::chrono::steady_clock::now() < deadline) return {};
        return "expect-room " + kind + ": expected " + wanted + " within " + text + " s, saw " +
               Seen(kind);
    };
    // One second longer than the deadline above, so that untilFailed, which can name the value
    // seen, gets to report before the plain message does. For "within 5" the two limits are 5 and
    // 6 seconds.
    step.untilRealSeconds = seconds + 1;
    step.untilFailure = "expect-room " + kind + ": expected " + wanted + " within " + a[3] + " s";
    return step;
}

std::string CheckExpectRoom(const Args& a) {
    const std::string usage = "expect-room state|players|master|side VALUE within S";
    // The order matters: the number is dereferenced only once it is known to have parsed.
    if (a[2] != "within" || !engine::ScriptNumber(a[3]) || *engine::ScriptNumber(a[3]) <= 0)
        return usage + ": '" + a[2] + " " + a[3] + "'";
    // These are the words RoomServiceManager::State returns. A state added there must be added
    // here too, or scripts that expect it are refused.
    if (a[0] == "state") {
        for (const char* s :
             {"offline", "connecting", "lobby", "joining", "searching", "synchronising", "room"})
            if (a[1] == s) return {};
        return usage + ": no state '" + a[1] + "'";
    }
    if (a[0] == "players") {
        // The count starts at 1 because the manager falls back to one player, not none, after
        // leaving a room or losing the connection.
        const auto n = engine::NumberText::ParseInt(a[1]);
        return n && *n >= 1 ? "" : usage + ": players takes a count from 1, not '" + a[1] + "'";
    }
    if (a[0] == "master")
        return a[1] == "true" || a[1] == "false" ? "" : usage + ": master true|false";
    if (a[0] == "side") return a[1] == "ally" || a[1] == "enemy" ? "" : usage + ": side ally|enemy";
    return usage + ": nothing to expect named '" + a[0] + "'";
}

}  // namespace

void SetRoomSignWalker(RoomSignWalker walker) {
    Walker() = std::move(walker);
}

void RegisterRoomScriptCommands(engine::Engine& engine) {
    // Without a script driver nothing is registered, not even the logging listener.
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    auto& rooms = engine.System<engine::rooms::RoomConnection>();
    rooms.Listen([&rooms](const RoomNotification& n) { LogNotification(rooms, n); });
    driver->Register("rooms", 1, 2, [&rooms](const Args& a) -> engine::ScriptStep {
        // Handled ahead of the client test below, since connecting has to work while there is no
        // client yet.
        if (a[0] == "connect" && a.size() == 2) {
            Connect(a[1]);
            return {};
        }
        engine::rooms::RoomClient* client = rooms.client();
        if (!client) return engine::ScriptStep::Fail("rooms " + a[0] + ": not connected");
        // Each word is tested together with its argument count, so once connected "rooms join"
        // without a room name ends in the unknown-command failure.
        if (a[0] == "create" && a.size() == 2) {
            client->CreateRoom(a[1]);
        } else if (a[0] == "join" && a.size() == 2) {
            client->JoinRoom(a[1]);
        } else if (a[0] == "random" && a.size() == 1) {
            client->JoinRandomRoom();
        } else if (a[0] == "leave" && a.size() == 1) {
            client->LeaveRoom();
        } else if (a[0] == "event" && a.size() == 2) {
            const auto code = engine::NumberText::ParseInt(a[1]);
            // Refused before the cast to unsigned, which would turn -1 into 18446744073709551615.
            if (!code || *code < 0)
                return engine::ScriptStep::Fail("rooms event takes a code >= 0, not '" + a[1] +
                                                "'");
            client->RaiseEvent(static_cast<std::uint64_t>(*code), nullptr,
                               engine::net::EventTarget::Others);
        } else if (a[0] == "disconnect" && a.size() == 1) {
            rooms.Disconnect();
        } else {
            return engine::ScriptStep::Fail("unknown rooms command '" + a[0] + "'");
        }
        return {};
    });
    driver->Register("room", 1, 2, Room, CheckRoom);
    // Four arguments in a fixed order: "expect-room players 2 within 5" arrives as players, 2,
    // within, 5.
    driver->Register("expect-room", 4, 4, ExpectRoom, CheckExpectRoom);
}

}  // namespace tharnvale
