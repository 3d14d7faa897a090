/*
 * Holds at most one room client for the engine, made from the run's options or from given
 * settings; each frame begins by passing what the client polled to the listeners, and the client
 * is dropped once its disconnection has been told.
 */
#include "engine/rooms/room_connection.h"

#include "engine/net/endpoint.h"

namespace engine::rooms {

bool RoomConnection::Connect(const std::string& ticket, std::string* error) {
    const EngineOptions& options = engine_.options();
    const std::optional<net::Endpoint> server = net::ParseEndpoint(options.roomServer);
    if (!server) {
        if (error) *error = "no room server for this run (--room-server HOST:PORT)";
        return false;
    }
    const std::optional<net::PublicKey> key = net::ReadPublicKeyFile(options.serverKeyPath, error);
    if (!key) return false;
    RoomClient::Settings settings;
    settings.server = *server;
    settings.serverKey = *key;
    settings.ticket = ticket;
    Connect(std::move(settings));
    return true;
}

void RoomConnection::Connect(RoomClient::Settings settings) {
    client_ = std::make_unique<RoomClient>(std::move(settings));
}

void RoomConnection::Disconnect() {
    if (client_) client_->Disconnect();
}

int RoomConnection::Listen(Listener listener) {
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void RoomConnection::Unlisten(int id) {
    listeners_.erase(id);
}

void RoomConnection::FrameBegin() {
    if (!client_) return;
    RoomClient* polled = client_.get();
    // The notifications belong to this list, so a listener may replace the client while the loop
    // runs.
    const std::vector<RoomNotification> heard = polled->Poll();
    bool ended = false;
    for (const RoomNotification& n : heard) {
        // A listener may unlisten itself or another: call a copy of the list.
        const std::map<int, Listener> now = listeners_;
        // The copy fixes who is called: a listener removed during this notification is skipped by
        // the count test, and one added now first hears the next notification.
        for (const auto& [id, listener] : now)
            if (listeners_.count(id)) listener(n);
        ended = ended || n.kind == RoomNotice::Disconnected;
    }
    // Unless a listener already connected anew.
    if (ended && client_.get() == polled) client_.reset();
}

}  // namespace engine::rooms
