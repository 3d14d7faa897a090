// Server and clients over ENet on 127.0.0.1: the handshake, requests and answers, and what
// drops a peer (a packet that does not open, a malformed message, a flood) while the other
// peers go on; a replayed packet is ignored alone.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"

namespace engine::net {
namespace {

using namespace std::chrono_literals;

// Answers each DbGet with its path, on its own thread; `inPlace`: reading it in place.
class EchoServer final : public NetServerHandler {
public:
    explicit EchoServer(ServerLimits limits = {}, std::chrono::microseconds pace = {},
                        bool inPlace = false)
        : keys_(KeyPair::Generate()), inPlace_(inPlace) {
        std::string error;
        // Port 0 lets the system pick a free port, so servers in several tests do not collide;
        // endpoint() then reports the port that was picked.
        server_ = NetServer::Start("127.0.0.1", 0, keys_, limits, &error);
        EXPECT_TRUE(server_) << error;
        server_->PaceTurns(pace);
        // Paced, it waits in the pause, not on the socket.
        const auto wait = pace.count() > 0 ? 0ms : 2ms;
        // The thread starts last, when the server and the members declared after thread_ are
        // ready, since it uses them at once. The handler's callbacks run inside Service, and so on
        // this thread.
        thread_ = std::thread([this, wait] {
            while (!stop_) server_->Service(wait, *this);
        });
    }
    ~EchoServer() override {
        // The thread has to be stopped and joined before the members go, because it is still using
        // the server and this handler.
        stop_ = true;
        thread_.join();
    }
    Endpoint endpoint() const { return {"127.0.0.1", server_->port()}; }
    const PublicKey& key() const { return keys_.publicKey(); }
    std::set<PeerId> left() {
        // Left adds to the set on the service thread, so the copy is made under the lock.
        std::lock_guard lock(mutex_);
        return left_;
    }
    int joined() const { return joined_; }

    void Joined(PeerId) override { ++joined_; }
    // The answer carries the request's own number, which is how Ask knows it for its own.
    void Received(PeerId peer, Message&& m) override {
        server_->Send(
            peer, {MessageKind::DbReply, m.request, {{"error", 0u}, {"value", m.Text("path")}}});
    }
    // This chooses, kind by kind, between Received and ReceivedInPlace.
    bool ReadsInPlace(MessageKind kind) const override {
        return inPlace_ && kind == MessageKind::DbGet;
    }
    // It gives the same answer as Received, so a test can run both ways with the same
    // expectations.
    void ReceivedInPlace(PeerId peer, const MessageView& m) override {
        server_->Send(peer, {MessageKind::DbReply,
                             m.request,
                             {{"error", 0u}, {"value", std::string(m.Text("path"))}}});
    }
    void Left(PeerId peer) override {
        std::lock_guard lock(mutex_);
        left_.insert(peer);
    }

private:
    KeyPair keys_;
    bool inPlace_;
    std::unique_ptr<NetServer> server_;
    std::thread thread_;
    // Set by the destructor on the test's thread and read by the service thread.
    std::atomic<bool> stop_{false};
    std::atomic<int> joined_{0};
    std::mutex mutex_;
    std::set<PeerId> left_;
};

// Asks for `path` and waits for its answer; nullopt when the connection ends first.
std::optional<std::string> Ask(NetClient& client, const std::string& path, std::uint64_t request) {
    if (!client.Send({MessageKind::DbGet, request, {{"session", 1u}, {"path", path}}}))
        return std::nullopt;
    std::optional<std::string> answer;
    // A server that stays silent ends the wait after five seconds, and then too the result is
    // nullopt.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::string why;
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 10 ms lets the loop look at the deadline again and again; a false
        // return means that the connection has ended.
        if (!client.Service(
                10ms,
                [&](Message&& m) {
                    // Answers to other requests are passed over, so a late one cannot be taken for
                    // this one.
                    if (m.request == request) answer = m.Field("value").get<std::string>();
                },
                &why))
            return std::nullopt;
    }
    return answer;
}

// An ENet peer that does the handshake and then sends whatever bytes a test gives it.
class RawPeer {
public:
    RawPeer(const Endpoint& server, const PublicKey& key) : handshake_(key) {
        // With no address the host takes no incoming connections; it has room for one peer, and
        // the zeros leave the bandwidth unlimited.
        host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, server.host.c_str());
        address.port = server.port;
        peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
        ENetEvent event;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Connecting has merely begun at this point. The loop waits for ENet's connect event,
        // sends the hello, and gets the sealed channel from the server's reply; without a good
        // reply it gives up after five seconds.
        while (!channel_ && std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) SendRaw(handshake_.Hello(), kRequestChannel);
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Finish reads straight from the packet, so the packet is destroyed after it.
                channel_ = handshake_.Finish(std::string_view(
                    reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength));
                enet_packet_destroy(event.packet);
            }
        }
        EXPECT_TRUE(channel_);
    }
    // The peer belongs to the host and goes with it.
    ~RawPeer() { enet_host_destroy(host_); }

    void SendRaw(const std::string& bytes, std::uint8_t channel) {
        // The bytes go out just as given, with no seal added. ENet copies them into the packet, so
        // the string need not outlive the call.
        enet_peer_send(peer_, channel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        // Sends the packet now; otherwise it would wait for the next service call.
        enet_host_flush(host_);
    }
    // Sealing is kept apart from sending, so a test can alter, cut or repeat the sealed bytes in
    // between.
    std::string Seal(const std::string& plain) { return channel_->Seal(kRequestChannel, plain); }
    // Waits for what comes; false once the server has disconnected this peer.
    bool StillConnected(std::chrono::milliseconds wait) {
        ENetEvent event;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        // A peer that stays connected takes the whole wait, which gives unwanted answers time to
        // arrive and be counted.
        while (std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) return false;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Packets are counted without being opened.
                ++received_;
                enet_packet_destroy(event.packet);
            }
        }
        return true;
    }
    int received() const { return received_; }

private:
    ClientHandshake handshake_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    // Empty until the handshake is done, so Seal may be called only after that.
    std::optional<SealedChannel> channel_;
    int received_ = 0;
};

std::string GetMessage(std::uint64_t request) {
    return Encode({MessageKind::DbGet, request, {{"session", 1u}, {"path", "p"}}});
}

TEST(NetLoopback, AClientTalksToTheServerWhoseKeyItHas) {
    EchoServer server;
    std::string error;
    auto client = NetClient::Connect(server.endpoint(), server.key(), 5s, &error);
    ASSERT_TRUE(client) << error;
    for (std::uint64_t i = 1; i <= 20; ++i)
        EXPECT_EQ(Ask(*client, "path/" + std::to_string(i), i), "path/" + std::to_string(i));
}

// Paced, the server reads at most once a turn, but what a turn answers leaves before the
// pause: an answer that waited for the next turn would double each request's time.
TEST(NetLoopback, APacedServerTurnsOncePerIntervalAndAnswersBeforeItsPause) {
    constexpr auto kTurn = 100ms;
    constexpr int kAsks = 4;
    EchoServer server({}, kTurn);
    std::string error;
    auto client = NetClient::Connect(server.endpoint(), server.key(), 5s, &error);
    ASSERT_TRUE(client) << error;
    // The first answer puts the client in step with the server: it leaves just before a pause, so
    // the timing below starts at the beginning of a turn.
    ASSERT_EQ(Ask(*client, "first", 1), "first");
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 2; i < 2 + kAsks; ++i)
        ASSERT_EQ(Ask(*client, "p" + std::to_string(i), i), "p" + std::to_string(i));
    const auto took = std::chrono::steady_clock::now() - start;
    // Four asks must span at least three full turns, 300 ms; the first of them may find part of
    // its turn already gone.
    EXPECT_GE(took, (kAsks - 1) * kTurn) << "turns came sooner than the pace";
    // The bound is 700 ms. Four answers sent in the turn that reads them take about 400 ms, while
    // answers held for the next turn would take about 800.
    EXPECT_LT(took, kAsks * kTurn * 7 / 4) << "answers waited for the turn after theirs";
}

TEST(NetLoopback, AClientGivenAnotherKeyRefusesToGoOnAndNamesTheServer) {
    EchoServer server;
    std::string error;
    const KeyPair other = KeyPair::Generate();
    // The server is running and answers, so what ends the connection is its failure to prove that
    // it holds the other key.
    EXPECT_FALSE(NetClient::Connect(server.endpoint(), other.publicKey(), 5s, &error));
    EXPECT_NE(error.find(server.endpoint().Text()), std::string::npos) << error;
    EXPECT_NE(error.find("did not prove"), std::string::npos) << error;
    // Nothing listens there: the client gives up in its time and says so.
    EXPECT_FALSE(NetClient::Connect({"127.0.0.1", 9}, server.key(), 300ms, &error));
    EXPECT_NE(error.find("no answer"), std::string::npos) << error;
}

TEST(NetLoopback, WhatDoesNotOpenOrDecodeDropsItsSenderOnly) {
    // Decoded whole or read in place, the same packets drop their sender.
    for (const bool inPlace : {false, true}) {
        // Declared before the server, the capture outlives the service thread, which may log until
        // it is joined.
        LogCapture log;
        EchoServer server({}, {}, inPlace);
        std::string error;
        auto bystander = NetClient::Connect(server.endpoint(), server.key(), 5s, &error);
        ASSERT_TRUE(bystander) << error;
        struct Case {
            const char* what;
            std::function<std::string(RawPeer&)> packet;
        };
        // The malformed message is properly sealed, so it gets as far as the decoder: it announces
        // an array of three, gives 13 and 1, and ends before the body. The trailing byte and the
        // wrong type lie within good seals as well.
        const Case cases[] = {
            {"bad seal",
             [](RawPeer& p) {
                 std::string s = p.Seal(GetMessage(1));
                 // One flipped bit is enough to keep the seal from opening.
                 s[12] ^= 1;
                 return s;
             }},
            {"sealed under no key", [](RawPeer&) { return std::string(64, '\x07'); }},
            {"truncated seal", [](RawPeer& p) { return p.Seal(GetMessage(1)).substr(0, 20); }},
            {"malformed message", [](RawPeer& p) { return p.Seal("\x93\x0d\x01"); }},
            {"trailing bytes", [](RawPeer& p) { return p.Seal(GetMessage(1) + "x"); }},
            {"a field of the wrong type",
             [](RawPeer& p) {
                 return p.Seal(Encode({MessageKind::DbGet, 1, {{"session", 1u}, {"path", 5}}}));
             }},
            {"handshake again",
             [](RawPeer&) { return std::string("THV1") + std::string(32, 'k'); }},
        };
        for (const Case& c : cases) {
            // Each case needs a new peer, since the server drops the one before it.
            RawPeer peer(server.endpoint(), server.key());
            peer.SendRaw(c.packet(peer), kRequestChannel);
            EXPECT_FALSE(peer.StillConnected(2s)) << c.what << " did not drop its sender";
            // Asking after each drop shows that the server still serves the others, and the path
            // differs by case, so an old answer would not pass.
            EXPECT_EQ(Ask(*bystander, c.what, 1), c.what) << "the bystander lost its connection";
        }
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "dropped 127.0.0.1"));
    }
}

TEST(NetLoopback, AReplayedPacketIsIgnoredAndTheSenderStays) {
    EchoServer server;
    RawPeer peer(server.endpoint(), server.key());
    const std::string packet = peer.Seal(GetMessage(1));
    peer.SendRaw(packet, kRequestChannel);
    peer.SendRaw(packet, kRequestChannel);
    peer.SendRaw(packet, kRequestChannel);
    // The wait runs its full 500 ms, so an answer to either copy would have had time to arrive.
    EXPECT_TRUE(peer.StillConnected(500ms));
    EXPECT_EQ(peer.received(), 1) << "a replay was answered";
    // A newly sealed message is answered, so the ignored copies did not upset the channel.
    peer.SendRaw(peer.Seal(GetMessage(2)), kRequestChannel);
    EXPECT_TRUE(peer.StillConnected(500ms));
    EXPECT_EQ(peer.received(), 2);
}

TEST(NetLoopback, AFloodDropsOnlyItsSender) {
    ServerLimits limits;
    limits.messagesPerSecond = 50;
    limits.messageBurst = 100;
    EchoServer server(limits);
    std::string error;
    auto quiet = NetClient::Connect(server.endpoint(), server.key(), 5s, &error);
    ASSERT_TRUE(quiet) << error;
    RawPeer flood(server.endpoint(), server.key());
    // 400 messages sent without a pause are far more than the burst of 100 and what 50 a second
    // add meanwhile.
    for (int i = 1; i <= 400; ++i) flood.SendRaw(flood.Seal(GetMessage(i)), kRequestChannel);
    EXPECT_FALSE(flood.StillConnected(3s));
    // 150 allows for the burst of 100 and one second's refill of 50.
    EXPECT_LE(flood.received(), 150);
    EXPECT_EQ(Ask(*quiet, "still here", 7), "still here");
}

}  // namespace
}  // namespace engine::net
