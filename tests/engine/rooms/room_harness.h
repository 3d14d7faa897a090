#pragma once
// A RoomService with its peers recorded instead of sent: tests speak as peers 1, 2, ... and
// read what each was sent. Peers sign in with tickets of the harness's own signer.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "engine/rooms/room_service.h"

namespace engine::rooms::testing {

using Json = nlohmann::json;
using net::Message;
using net::MessageKind;

struct Sent {
    Message message;
    std::uint8_t channel;
    bool reliable;
};

class RecordingPeers final : public RoomPeers {
public:
    void Send(PeerId peer, const Message& message, const std::string& encoded, std::uint8_t channel,
              bool reliable) override {
        // What the service sends must itself be a well-formed message of the table, and
        // the bytes it hands on that message.
        std::string error;
        const std::optional<Message> decoded = net::Decode(encoded, &error);
        EXPECT_TRUE(decoded) << error;
        if (decoded) {
            EXPECT_EQ(decoded->body, net::Decode(net::Encode(message), nullptr)->body);
        }
        // Recorded as the peer reads it: the fields passed on raw are values again.
        sent[peer].push_back({decoded ? *decoded : message, channel, reliable});
    }
    void CountRefusal(PeerId peer, const std::string&) override { ++refusals[peer]; }

    std::map<PeerId, std::vector<Sent>> sent;
    std::map<PeerId, int> refusals;
};

class RoomHarness {
public:
    explicit RoomHarness(RoomLimits limits = {})
        : signer_(net::TicketSigner::Generate()), service_(peers_, signer_.publicKey(), limits) {}

    std::string Ticket(const std::string& character, std::int64_t expires = 0) const {
        return signer_.Sign({"acc-" + character, character,
                             expires ? expires : net::UnixNow() + net::kRoomTicketSeconds});
    }
    // Signs `peer` in as `character`; what it was sent is cleared.
    void SignIn(PeerId peer, const std::string& character) {
        Send(peer, MessageKind::RoomSignIn, {{"ticket", Ticket(character)}});
        EXPECT_EQ(Error(peer), RoomError::None) << character;
        Clear();
    }
    // Through the wire's encoding, so the service sees what a decoder hands it: the fields
    // it passes on raw, as its NetServer keeps them.
    void Send(PeerId peer, MessageKind kind, Json body, std::uint64_t request = 7) {
        std::string error;
        std::optional<Message> decoded =
            net::Decode(net::Encode(Message{kind, request, std::move(body)}), &error,
                        &RoomService::PassesOnRaw);
        ASSERT_TRUE(decoded) << error;
        service_.Received(peer, std::move(*decoded));
    }
    // `peer` makes room `name` with the given fields added to the request.
    void Create(PeerId peer, const std::string& name, Json more = Json::object()) {
        more["name"] = name;
        Send(peer, MessageKind::RoomCreate, std::move(more));
        EXPECT_TRUE(Last(peer, MessageKind::RoomJoined)) << name;
    }
    void Join(PeerId peer, const std::string& name) {
        Send(peer, MessageKind::RoomJoin, {{"name", name}});
        EXPECT_TRUE(Last(peer, MessageKind::RoomJoined)) << name;
    }
    // The object `peer` made.
    ObjectId MakeObject(PeerId peer, const std::string& templateName = "syncCube") {
        Send(peer, MessageKind::RoomCreateObject,
             {{"template", templateName}, {"pose", Json::array({1, 2, 3, 0, 0, 0, 1})}});
        const Message* made = Last(peer, MessageKind::RoomObjectCreated);
        EXPECT_TRUE(made);
        return made ? made->Uint("object") : 0;
    }

    // The error of the last RoomReply to `peer` (None when the last answer was not one).
    RoomError Error(PeerId peer) {
        const Message* reply = Last(peer, MessageKind::RoomReply);
        return reply ? static_cast<RoomError>(reply->Uint("error")) : RoomError::None;
    }
    const Message* Last(PeerId peer, MessageKind kind) const {
        auto it = peers_.sent.find(peer);
        if (it == peers_.sent.end()) return nullptr;
        for (auto m = it->second.rbegin(); m != it->second.rend(); ++m)
            if (m->message.kind == kind) return &m->message;
        return nullptr;
    }
    std::vector<Sent> Of(PeerId peer, MessageKind kind) const {
        std::vector<Sent> out;
        auto it = peers_.sent.find(peer);
        if (it != peers_.sent.end())
            for (const Sent& s : it->second)
                if (s.message.kind == kind) out.push_back(s);
        return out;
    }
    std::set<PeerId> Receivers(MessageKind kind) const {
        std::set<PeerId> out;
        for (const auto& [peer, list] : peers_.sent)
            for (const Sent& s : list)
                if (s.message.kind == kind) out.insert(peer);
        return out;
    }
    std::size_t TotalSent() const {
        std::size_t n = 0;
        for (const auto& [peer, list] : peers_.sent) n += list.size();
        return n;
    }
    // Forgets what was sent so far, the lobby changes of this turn included.
    void Clear() {
        service_.Tick();
        peers_.sent.clear();
    }

    RoomService& service() { return service_; }
    RecordingPeers& peers() { return peers_; }
    const net::TicketSigner& signer() const { return signer_; }

private:
    RecordingPeers peers_;
    net::TicketSigner signer_;
    RoomService service_;
};

}  // namespace engine::rooms::testing
