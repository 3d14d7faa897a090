#pragma once
// The tree database served over the network: the peers of a NetServer open sessions on one
// back end (the embedded file or PostgreSQL) and run the same calls a TreeClient makes.
// The back end checks the access rules and proofs itself, so what a peer can do is what a
// local client with the same credentials could do, and each request is one of its
// transactions.
//
// A session belongs to the peer that opened it: any other peer naming it is refused, and
// its sessions close when it leaves. A transaction crosses the wire as compare-and-set: the
// client reads, runs its function and asks to store the answer only if the node still
// holds what it read; when it does not, the reply carries the value now there and the
// client runs its function again (RemoteTreeBackend).
//
// After a commit (by any peer, or another process sharing the store), every peer with a
// listening session (DbListen) is sent DbChanged on the push channel, at most once per
// Service turn, naming the paths committed since the last when the store knows them; its
// client re-reads what it listens to on them (or all, when none are named). A peer with
// no listener hears nothing. Nothing is polled over the wire. When the back end lost its
// feed of changes (PostgreSQL's listening connection), the listening peers are sent
// DbFeedLost first, with the cause, and their clients end the listeners attached before it.
//
// Updates are gathered over a Service turn, one per peer at a time, and run together
// (ITreeBackend::UpdateEach: on PostgreSQL one round trip for all); a peer's next request
// first sends its gathered one on, so each peer's requests still run in the order it sent
// them. DeliverProofs() and PushChanges() answer what is gathered, as does the destructor.
// A store with several lanes (UpdateLanes) gets its turns from threads of this service, one
// a lane, so that a turn goes out while the one before is still committing: the network
// thread hands a turn on and goes back to the peers, and a peer's later requests wait, in
// order, until its update is answered (as behind a proof). While turns are in flight the
// network thread should only poll the socket and wait for their answers instead
// (UpdatesInFlight, WaitForAnswers); DeliverProofs() and PushChanges() send them.
//
// A proof is tested on a worker thread of its own (a salted verifier takes a tenth of a
// second or more), so that one peer signing in does not stall the others; its answer is
// sent from DeliverProofs() on the network thread. Until then the proving peer's later
// requests wait, in order, so each peer still sees its requests answered as it sent them.
//
// Room tickets (room_ticket.h): a session asks for one naming an account and a character;
// it gets one only when the node the owner template names for them (for example
// "AccountsData/$account/Protected/$character") exists and the session may read it, which
// the access rules allow only for the account's own proven sessions.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/db/tree_backend.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"

namespace engine::db {

class TreeService final : public net::NetServerHandler {
public:
    static constexpr std::size_t kMaxSessionsPerPeer = 16;
    // Requests a peer may have waiting behind its proof; past them each is refused.
    static constexpr std::size_t kMaxWaitingPerPeer = 256;

    TreeService(net::NetServer& server, std::shared_ptr<ITreeBackend> backend);
    ~TreeService() override;

    // `ownerTemplate`: a path with "$account" and "$character" keys.
    void IssueTickets(net::TicketSigner signer, std::string ownerTemplate);

    void Received(net::PeerId peer, net::Message&& message) override;
    void Left(net::PeerId peer) override;
    // Tells the peers when the store has moved since the last call.
    void PushChanges();
    // Answers the proofs the worker has finished and the updates the store's lanes have
    // made, then what their peers sent meanwhile.
    void DeliverProofs();
    // Whether an update is with the store's lanes and not yet answered.
    bool UpdatesInFlight() const { return inFlight_ > 0; }
    // Waits at most `limit` for a lane to finish an update.
    void WaitForAnswers(std::chrono::microseconds limit);

private:
    struct GatheredUpdate {
        net::PeerId peer;
        std::uint64_t request;
        ITreeBackend::SessionUpdate update;
    };
    // The most updates gathered before they are run.
    static constexpr std::size_t kMaxGathered = 64;
    void RunGathered();
    void RunOnLane();
    void DeliverUpdates();
    // Handles what `peer` sent while something of its was under way, until the next such.
    void Resume(net::PeerId peer);
    struct Proof {
        net::PeerId peer;
        std::uint64_t request;
        SessionId session;
        Credential credential;
        DbStatus status;
    };
    void Handle(net::PeerId peer, net::Message&& message);
    void ProveOnWorker();
    void Reply(net::PeerId peer, std::uint64_t request, const DbStatus& status,
               nlohmann::json body = nlohmann::json::object());
    bool Owns(net::PeerId peer, SessionId session) const;
    void IssueTicket(net::PeerId peer, const net::Message& m, SessionId session);

    net::NetServer& server_;
    std::shared_ptr<ITreeBackend> backend_;
    std::map<net::PeerId, std::set<SessionId>> sessions_;
    std::map<net::PeerId, std::set<SessionId>> listening_;  // sessions whose clients listen
    std::uint64_t seenChanges_ = 0;
    std::optional<net::TicketSigner> signer_;
    std::string ticketOwnerTemplate_;
    std::uint64_t seenLosses_ = 0;
    // A peer is here while a proof of its is under way, with what it sent after it.
    std::map<net::PeerId, std::deque<net::Message>> waiting_;
    std::vector<GatheredUpdate> gathered_;
    std::set<net::PeerId> gatheredPeers_;

    struct StoredUpdate {
        GatheredUpdate update;
        DbStatus status;
    };
    std::mutex storeMutex_;
    std::condition_variable storeWork_, storeAnswered_;
    std::vector<GatheredUpdate> toStore_;  // under storeMutex_
    std::vector<StoredUpdate> stored_;     // under storeMutex_
    bool storeStopping_ = false;           // under storeMutex_
    std::size_t inFlight_ = 0;             // the network thread's count of updates on lanes
    std::set<net::PeerId> storing_;        // peers with an update on a lane
    std::vector<std::thread> lanes_;       // none when the store makes one update at a time

    std::mutex proofsMutex_;
    std::condition_variable proofsReady_;
    std::deque<Proof> proofsToDo_, proofsDone_;
    bool stopping_ = false;
    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace engine::db
