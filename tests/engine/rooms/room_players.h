#pragma once
// Room clients as a test drives them: each polled as a frame would, everything it heard
// kept in order.

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/rooms/room_client.h"

namespace engine::rooms::testing {

// A client and everything it heard, polled as a frame would.
struct Player {
    explicit Player(RoomClient::Settings s) : client(std::move(s)) {}
    RoomClient client;
    std::vector<RoomNotification> heard;

    void Poll() {
        for (RoomNotification& n : client.Poll()) heard.push_back(std::move(n));
    }
    // The first notification of `kind` heard since `from` that `also` accepts.
    const RoomNotification* Find(
        RoomNotice kind, std::size_t from = 0,
        const std::function<bool(const RoomNotification&)>& also = {}) const {
        for (std::size_t i = from; i < heard.size(); ++i)
            if (heard[i].kind == kind && (!also || also(heard[i]))) return &heard[i];
        return nullptr;
    }
    std::vector<RoomNotice> KindsSince(std::size_t from) const {
        std::vector<RoomNotice> out;
        for (std::size_t i = from; i < heard.size(); ++i) out.push_back(heard[i].kind);
        return out;
    }
};

// Polls every player until `done` holds; false once `patience` is spent.
inline bool Until(std::vector<Player*> players, const std::function<bool()>& done,
                  std::chrono::seconds patience = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        for (Player* p : players) p->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace engine::rooms::testing
