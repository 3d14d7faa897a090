#pragma once
// The game's streams in a real room on 127.0.0.1: one engine plays this game (its room
// connection, its StreamRoom and a recording receiver), raw room clients play the peers, and
// send whatever a test crafts, cheats included. Pump() runs the game's frames and polls the
// peers until a condition holds or five seconds pass.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/rooms/room_connection.h"
#include "game/online/network_objects.h"
#include "game/online/stream_component.h"
#include "game/online/stream_receiver.h"
#include "game/online/stream_room.h"
#include "game/online/stream_wire.h"
#include "tests/engine/rooms/local_room_server.h"

namespace tharnvale::testing {

using Json = nlohmann::json;
using engine::rooms::RoomClient;
using engine::rooms::RoomNotice;
using engine::rooms::RoomNotification;

// The arguments as one line: "s=[a] i=[1,2] f=[0.5] v=[(1,2,3)] q=(0,0,0,1) b=1 I=[] S=[]",
// with the empty kinds left out.
inline std::string Describe(const StreamCallArgs& a) {
    std::ostringstream out;
    auto list = [&](const char* name, const auto& values, auto show) {
        if (values.empty()) return;
        out << name << "=[";
        for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << show(values[i]);
        out << "] ";
    };
    auto same = [](const auto& v) { return v; };
    list("s", a.strings, same);
    list("i", a.ints, same);
    list("f", a.floats, same);
    list("v", a.vectors, [](const engine::Vector3& v) {
        std::ostringstream t;
        t << "(" << v.x << "," << v.y << "," << v.z << ")";
        return t.str();
    });
    if (a.rotation)
        out << "q=(" << a.rotation->x << "," << a.rotation->y << "," << a.rotation->z << ","
            << a.rotation->w << ") ";
    if (a.flag) out << "b=" << *a.flag << " ";
    list("I", a.intArray, same);
    list("S", a.stringArray, same);
    std::string text = out.str();
    if (!text.empty()) text.pop_back();
    return text;
}

class RecordingReceiver final : public IStreamReceiver {
public:
    struct Applied {
        StreamComponent* stream;
        StreamCall call;
        std::string args;
        StreamSender sender;
    };
    void Apply(StreamComponent& stream, StreamCall call, const StreamCallArgs& args,
               const StreamSender& sender) override {
        applied.push_back({&stream, call, Describe(args), sender});
        if (onApply) onApply(stream, call, args, sender);
    }
    void AvatarStarted(StreamComponent& stream) override { started.push_back(stream.guid()); }
    void AvatarGone(const std::string& id) override { gone.push_back(id); }
    void NpcStreamBound(StreamComponent& stream, const std::string& id) override {
        bound.push_back({&stream, id});
    }
    std::optional<int> ProgressForGuests() override { return progress; }

    std::vector<Applied> applied;
    std::vector<std::string> started, gone;
    std::vector<std::pair<StreamComponent*, std::string>> bound;
    std::function<void(StreamComponent&, StreamCall, const StreamCallArgs&, const StreamSender&)>
        onApply;
    std::optional<int> progress;
};

// A raw client of the room: what it hears is kept.
struct Peer {
    Peer(const engine::rooms::testing::LocalRoomServer& server, const std::string& nickname)
        : client(server.Settings(nickname)) {}
    RoomClient client;
    std::vector<RoomNotification> heard;

    engine::rooms::ActorNumber actor() const { return client.room() ? client.room()->you : 0; }
    // Messages heard with that call number, on that object (any when 0).
    std::vector<RoomNotification> Calls(StreamCall call, engine::rooms::ObjectId object = 0) const {
        std::vector<RoomNotification> out;
        for (const RoomNotification& n : heard)
            if (n.kind == RoomNotice::ObjectMessage && n.name == std::to_string(int(call)) &&
                (object == 0 || n.object == object))
                out.push_back(n);
        return out;
    }
    std::size_t Records(engine::rooms::ObjectId object) const {
        std::size_t count = 0;
        for (const RoomNotification& n : heard)
            if (n.kind == RoomNotice::StreamRecord && n.object == object) ++count;
        return count;
    }
    const RoomNotification* Last(RoomNotice kind) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
};

class StreamRoomTest : public ::testing::Test {
protected:
    static constexpr const char* kUs = "ch-us";

    void SetUp() override {
        IStreamReceiver::Install(&receiver);
        NetworkObjects::Keep(engine);
        rooms().Connect(server.Settings(kUs));
    }
    void TearDown() override { IStreamReceiver::Install(nullptr); }

    engine::rooms::RoomConnection& rooms() {
        return engine.System<engine::rooms::RoomConnection>();
    }
    StreamRoom& streams() { return engine.System<StreamRoom>(); }
    RoomClient& us() { return *rooms().client(); }

    Peer& AddPeer(const std::string& nickname) {
        peers.push_back(std::make_unique<Peer>(server, nickname));
        return *peers.back();
    }

    // One game frame and one poll of every peer.
    void Step(float dt = 1.0f / 60) {
        engine.Frame(dt);
        for (auto& p : peers)
            for (RoomNotification& n : p->client.Poll()) p->heard.push_back(std::move(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool Pump(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
        }
        return true;
    }
    // Runs frames for a while of real time (for what must not happen).
    void Settle(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) Step();
    }

    // The first peer makes room "r"; this game and the rest join it.
    void Meet() {
        ASSERT_TRUE(Pump([&] {
            for (auto& p : peers)
                if (!p->client.connected()) return false;
            return us().connected();
        }));
        peers.front()->client.CreateRoom("r");
        ASSERT_TRUE(Pump([&] { return peers.front()->client.room().has_value(); }));
        us().JoinRoom("r");
        for (std::size_t i = 1; i < peers.size(); ++i) peers[i]->client.JoinRoom("r");
        ASSERT_TRUE(Pump([&] {
            for (auto& p : peers)
                if (!p->client.room() || p->client.room()->actors.size() != peers.size() + 1)
                    return false;
            return us().room() && us().room()->actors.size() == peers.size() + 1;
        }));
    }
    // `peer`'s instance of a stream template, once this game has built it.
    StreamComponent* PeerStream(Peer& peer, std::string_view templateName) {
        const std::uint64_t request =
            peer.client.CreateObject(std::string(templateName), engine::rooms::ObjectPose{});
        engine::rooms::ObjectId id = 0;
        Pump([&] {
            for (const RoomNotification& n : peer.heard)
                if (n.kind == RoomNotice::ObjectCreated && n.request == request) id = n.object;
            return id != 0 && streams().FindStream(id) != nullptr;
        });
        return streams().FindStream(id);
    }
    // This game's own instance, once the room has given it its id and every peer heard it.
    StreamComponent* OwnStream(std::string_view templateName) {
        StreamComponent* stream = NetworkObjects::Instantiate(templateName, {}, {});
        if (!stream) return nullptr;
        Pump([&] {
            if (stream->objectId() == 0) return false;
            for (auto& p : peers)
                if (!p->client.room() || !p->client.room()->objects.count(stream->objectId()))
                    return false;
            return true;
        });
        return stream->objectId() != 0 ? stream : nullptr;
    }
    std::vector<RecordingReceiver::Applied> AppliedOf(StreamCall call) const {
        std::vector<RecordingReceiver::Applied> out;
        for (const auto& a : receiver.applied)
            if (a.call == call) out.push_back(a);
        return out;
    }

    engine::rooms::testing::LocalRoomServer server;
    engine::Engine engine;
    RecordingReceiver receiver;
    std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace tharnvale::testing
