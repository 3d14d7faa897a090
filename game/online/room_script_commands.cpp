#include "game/online/room_script_commands.h"

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/rooms/room_connection.h"
#include "engine/runner/script.h"
#include "game/base/application.h"
#include "game/base/singleton.h"
#include "game/online/realtime_db_processor.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;
using engine::rooms::RoomNotice;
using engine::rooms::RoomNotification;

void LogNotification(engine::rooms::RoomConnection& rooms, const RoomNotification& n) {
    engine::rooms::RoomClient* client = rooms.client();
    switch (n.kind) {
        case RoomNotice::Connected:
            return engine::Log::Info("rooms: connected as " + client->nickname());
        case RoomNotice::LobbyChanged: {
            std::string names;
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
    Singleton<RealtimeDbProcessor>::Current().UploadCharList([name](
                                                                 const AccountCharacterList& list) {
        std::string guid;
        for (std::size_t i = 0; i < list.names.size() && i < list.keys.size(); ++i)
            if (list.names[i] == name) guid = list.keys[i];
        if (guid.empty()) return engine::Log::Error("rooms: the account has no character " + name);
        Singleton<RealtimeDbProcessor>::Current().RoomTicket(
            guid, [](const engine::db::DbStatus& status, const engine::db::Snapshot& ticket) {
                if (!status.ok())
                    return engine::Log::Error("rooms: no ticket: " + status.ToString());
                const std::string text = ticket.ValueText();
                IApplication::Post([text] {
                    std::string error;
                    auto& rooms = engine::Engine::Current().System<engine::rooms::RoomConnection>();
                    if (!rooms.Connect(text, &error)) engine::Log::Error("rooms: " + error);
                });
            });
    });
}

}  // namespace

void RegisterRoomScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    auto& rooms = engine.System<engine::rooms::RoomConnection>();
    rooms.Listen([&rooms](const RoomNotification& n) { LogNotification(rooms, n); });
    driver->Register("rooms", 1, 2, [&rooms](const Args& a) -> engine::ScriptStep {
        if (a[0] == "connect" && a.size() == 2) {
            Connect(a[1]);
            return {};
        }
        engine::rooms::RoomClient* client = rooms.client();
        if (!client) return engine::ScriptStep::Fail("rooms " + a[0] + ": not connected");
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
}

}  // namespace tharnvale
