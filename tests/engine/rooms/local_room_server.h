/*
 * Runs a RoomService on a background thread for as long as the object lives, and hands out client
 * settings that its own keys make valid. The constructor builds the network server, then the peers
 * over it, then the service over those peers, and the thread pumps packets and ticks the service
 * in turn. The destructor has to stop and join that thread first, since the loop uses the server
 * and the service until it sees stop_.
 */
#pragma once
// A room service on 127.0.0.1 in the test's own process, served by a thread of its own, with
// its own server key and ticket signer.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/net/net_server.h"
#include "engine/rooms/room_client.h"
#include "engine/rooms/room_service.h"

namespace engine::rooms::testing {

class LocalRoomServer {
public:
    LocalRoomServer() : keys_(net::KeyPair::Generate()), signer_(net::TicketSigner::Generate()) {
        std::string error;
        // Port 0 lets the system pick a free port; Settings reads the chosen one back through
        // port().
        server_ = net::NetServer::Start("127.0.0.1", 0, keys_, {}, &error);
        EXPECT_TRUE(server_) << error;
        peers_ = std::make_unique<NetServerPeers>(*server_);
        service_ = std::make_unique<RoomService>(*peers_, signer_.publicKey());
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->Service(std::chrono::milliseconds(1), *service_);
                service_->Tick();
            }
        });
    }
    ~LocalRoomServer() {
        stop_ = true;
        thread_.join();
    }
    RoomClient::Settings Settings(const std::string& character) const {
        RoomClient::Settings s;
        s.server = {"127.0.0.1", server_->port()};
        s.serverKey = keys_.publicKey();
        s.ticket = signer_.Sign({"acc-" + character, character, net::UnixNow() + 60});
        return s;
    }

private:
    net::KeyPair keys_;
    net::TicketSigner signer_;
    std::unique_ptr<net::NetServer> server_;
    std::unique_ptr<NetServerPeers> peers_;
    std::unique_ptr<RoomService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace engine::rooms::testing
