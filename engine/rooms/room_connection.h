#pragma once
// The run's room connection as part of the engine's frame: the game asks for it with a
// ticket of the database server; from then on every frame begins by polling the client,
// and the listeners hear each notification on the main thread, in order. Nothing connects
// before the game asks, and without --room-server the rooms stay offline.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/rooms/room_client.h"

namespace engine::rooms {

class RoomConnection final : public EngineSystem {
public:
    using Listener = std::function<void(const RoomNotification&)>;

    explicit RoomConnection(Engine& engine) : engine_(engine) {}

    // To the run's room server (EngineOptions::roomServer, proved by serverKeyPath). False
    // with *error when the run names none or its key cannot be read.
    bool Connect(const std::string& ticket, std::string* error);
    void Connect(RoomClient::Settings settings);
    // Ends the connection at once; the listeners hear Disconnected in the next frame.
    void Disconnect();

    // Null before Connect and after the Disconnected notification.
    RoomClient* client() { return client_.get(); }

    int Listen(Listener listener);
    void Unlisten(int id);

    int Priority() const override { return -100; }  // before the game's systems read it
    void FrameBegin() override;

private:
    Engine& engine_;
    std::unique_ptr<RoomClient> client_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine::rooms
