/*
 * Answers peers' database requests from one store and tells listening peers when it moves.
 * Received hands a message to Handle unless the peer has an entry in waiting_, which holds its
 * later requests in order while a proof or a laned update is under way. Updates pass through
 * gathered_ to RunGathered, which runs them itself or gives them to the lanes through toStore_;
 * their answers return through stored_. The lanes and the proof worker share locked queues and the
 * store with the network thread, which alone sends replies. That thread must keep calling
 * DeliverProofs and PushChanges, since finished proofs and laned updates are answered from there.
 */
#include "engine/db/tree_service.h"

#include <algorithm>
#include <iterator>

namespace engine::db {
namespace {

using net::Message;
using net::MessageKind;

// Refusals that a well-behaved client does not earn; many of them drop the peer.
bool IsRefusal(DbError error) {
    // Reply counts only these against the peer. Aborted and Storage are left out, so losing a
    // compare-and-set or meeting a failing store is not counted there.
    return error == DbError::BadPath || error == DbError::BadValue || error == DbError::Denied ||
           error == DbError::BadCredential;
}

// The most paths one DbChanged names; past them it names none and its listeners read all.
constexpr std::size_t kMaxChangedPaths = 256;

// An empty object makes the listeners read everything, so it is returned whenever the list cannot
// be named in full; a shortened list would hide a change from them.
nlohmann::json ChangedBody(const std::optional<std::vector<Path>>& paths) {
    nlohmann::json body = nlohmann::json::object();
    if (!paths || paths->size() > kMaxChangedPaths) return body;
    nlohmann::json texts = nlohmann::json::array();
    std::size_t bytes = 0;
    for (const Path& path : *paths) {
        std::string text = PathText(path);
        bytes += text.size();
        if (text.size() > net::kMaxTextBytes || bytes > net::kMaxPacketBytes / 2) return body;
        texts.push_back(std::move(text));
    }
    body["paths"] = std::move(texts);
    return body;
}

}  // namespace

// Both counters start from the store's present state, so the first PushChanges reports just what
// happened after this point.
TreeService::TreeService(net::NetServer& server, std::shared_ptr<ITreeBackend> backend)
    : server_(server),
      backend_(std::move(backend)),
      seenChanges_(backend_->ChangeCount()),
      seenLosses_(backend_->ChangeFeedLosses().count),
      worker_([this] { ProveOnWorker(); }) {
    const std::size_t lanes = backend_->UpdateLanes();
    if (lanes > 1)
        for (std::size_t n = 0; n < lanes; ++n) lanes_.emplace_back([this] { RunOnLane(); });
}

// Shutdown goes in stages: updates are answered while the lanes still run, then both kinds of
// thread are joined, and sessions close last, when no thread here can still be using them. Replies
// are sent on the way, so server_ must outlive this object.
TreeService::~TreeService() {
    // Held requests behind an answered update may gather more: all are made before it ends.
    for (RunGathered(); inFlight_ > 0; RunGathered()) {
        WaitForAnswers(std::chrono::milliseconds(1));
        DeliverUpdates();
    }
    {
        std::lock_guard lock(storeMutex_);
        storeStopping_ = true;
    }
    storeWork_.notify_all();
    for (std::thread& lane : lanes_) lane.join();
    {
        std::lock_guard lock(proofsMutex_);
        stopping_ = true;
    }
    proofsReady_.notify_all();
    worker_.join();
    for (const auto& [peer, sessions] : sessions_)
        for (SessionId s : sessions) backend_->CloseSession(s);
}

void TreeService::IssueTickets(net::TicketSigner signer, std::string ownerTemplate) {
    // Until this runs, signer_ is empty and ticket requests are denied. The template is not
    // checked here; one that does not form a path shows up as a Storage error in IssueTicket.
    signer_ = std::move(signer);
    ticketOwnerTemplate_ = std::move(ownerTemplate);
}

void TreeService::IssueTicket(net::PeerId peer, const Message& m, SessionId session) {
    if (!signer_)
        return Reply(peer, m.request,
                     DbStatus::Fail(DbError::Denied, "this server signs no room tickets"));
    const std::string account = m.Text("account");
    const std::string character = m.Text("character");
    // Checked before the substitution: a valid key holds no "/" or "$", so neither name can add a
    // level to the owner path or be mistaken for the other placeholder.
    if (!IsValidKey(account) || !IsValidKey(character))
        return Reply(peer, m.request,
                     DbStatus::Fail(DbError::BadPath, "the account or character is not a key"));
    // The template's "$" keys are no keys of the tree: they are replaced before it is one.
    std::string ownerText;
    std::size_t at = 0;
    // Walks the template key by key: "A/$account/$character" with account 7 and character 2 gives
    // "A/7/2". After the last key `end` is the template's size, so `at` passes it and the loop
    // ends.
    while (at <= ticketOwnerTemplate_.size()) {
        std::size_t end = ticketOwnerTemplate_.find('/', at);
        if (end == std::string::npos) end = ticketOwnerTemplate_.size();
        std::string key = ticketOwnerTemplate_.substr(at, end - at);
        if (key == "$account") key = account;
        if (key == "$character") key = character;
        ownerText += (ownerText.empty() ? "" : "/") + key;
        at = end + 1;
    }
    const std::optional<Path> owner = ParsePath(ownerText);
    if (!owner) return Reply(peer, m.request, DbStatus::Fail(DbError::Storage, "no owner path"));
    // Read through the caller's own session, so the access rules decide. A missing character and a
    // forbidden one get the same answer, which does not tell the peer which it was.
    const ReadResult read = backend_->Get(session, *owner);
    if (!read.status.ok() || read.value.is_null())
        return Reply(
            peer, m.request,
            DbStatus::Fail(DbError::Denied, "character " + character + " is not one of account " +
                                                account + "'s, or the session has not proven it"));
    const std::string ticket =
        signer_->Sign({account, character, net::UnixNow() + net::kRoomTicketSeconds});
    return Reply(peer, m.request, DbStatus::Ok(), {{"value", ticket}});
}

bool TreeService::Owns(net::PeerId peer, SessionId session) const {
    auto it = sessions_.find(peer);
    return it != sessions_.end() && it->second.count(session) > 0;
}

void TreeService::Reply(net::PeerId peer, std::uint64_t request, const DbStatus& status,
                        nlohmann::json body) {
    body["error"] = static_cast<std::uint64_t>(status.error);
    if (!status.detail.empty()) body["detail"] = status.detail.substr(0, net::kMaxTextBytes);
    Message reply{MessageKind::DbReply, request, std::move(body)};
    // A subtree past the wire's limits is refused by name rather than sent and then taken
    // by the client for a malformed packet.
    std::string why;
    if (!net::Decode(net::Encode(reply), &why))
        reply.body = {
            {"error", static_cast<std::uint64_t>(DbError::Storage)},
            {"detail", "the answer is past the wire's limits (" + why.substr(0, 200) + ")"}};
    server_.Send(peer, reply);
    // Judged by the caller's status even if the body was replaced above, and counted after the
    // send, so the answer goes out before the count can drop the peer.
    if (IsRefusal(status.error)) server_.CountRefusal(peer, status.ToString());
}

void TreeService::Received(net::PeerId peer, Message&& m) {
    auto held = waiting_.find(peer);
    if (held == waiting_.end()) return Handle(peer, std::move(m));
    if (held->second.size() >= kMaxWaitingPerPeer) {
        server_.CountRefusal(peer, "too many requests behind a sign-in or an update");
        return Reply(
            peer, m.request,
            DbStatus::Fail(DbError::Storage, "too many requests behind a sign-in or an update"));
    }
    held->second.push_back(std::move(m));
}

// Sends on what has been gathered. Handle runs a peer's gathered update before taking its next
// request, so a batch has at most one update per peer.
void TreeService::RunGathered() {
    if (gathered_.empty()) return;
    std::vector<GatheredUpdate> batch = std::move(gathered_);
    gathered_.clear();
    gatheredPeers_.clear();
    if (!lanes_.empty()) {
        // Each peer's later requests wait behind its update, as behind a proof.
        for (const GatheredUpdate& g : batch) {
            // Creating the entry is the point: even with an empty queue it makes Received hold
            // this peer's next request.
            waiting_[g.peer];
            storing_.insert(g.peer);
        }
        inFlight_ += batch.size();
        {
            std::lock_guard lock(storeMutex_);
            for (GatheredUpdate& g : batch) toStore_.push_back(std::move(g));
        }
        // One lane is enough for a batch, which has at most 64 updates, and a busy lane looks at
        // toStore_ again before it sleeps.
        storeWork_.notify_one();
        return;
    }
    std::vector<ITreeBackend::SessionUpdate> updates;
    for (const GatheredUpdate& g : batch) updates.push_back(g.update);
    const std::vector<DbStatus> answers = backend_->UpdateEach(updates);
    for (std::size_t i = 0; i < batch.size(); ++i)
        Reply(batch[i].peer, batch[i].request, answers[i]);
}

// What has queued up while the lanes were busy goes as one turn: the updates there are of
// distinct peers, each peer having one update at a time with the store.
void TreeService::RunOnLane() {
    std::unique_lock lock(storeMutex_);
    for (;;) {
        storeWork_.wait(lock, [&] { return storeStopping_ || !toStore_.empty(); });
        // Tested on the queue alone, so a stopping lane first empties toStore_ and the updates
        // already handed over are still made.
        if (toStore_.empty()) return;
        std::vector<GatheredUpdate> batch;
        // With 100 updates queued, this lane takes 64 and leaves 36 for its next turn or another
        // lane.
        const std::size_t take = std::min(toStore_.size(), kMaxGathered);
        std::move(toStore_.begin(), toStore_.begin() + static_cast<std::ptrdiff_t>(take),
                  std::back_inserter(batch));
        toStore_.erase(toStore_.begin(), toStore_.begin() + static_cast<std::ptrdiff_t>(take));
        // The store is called unlocked, so the network thread can go on queueing and other lanes
        // can run turns at the same time; UpdateEach must therefore bear concurrent calls.
        lock.unlock();
        std::vector<ITreeBackend::SessionUpdate> updates;
        for (const GatheredUpdate& g : batch) updates.push_back(g.update);
        const std::vector<DbStatus> answers = backend_->UpdateEach(updates);
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i)
            stored_.push_back({std::move(batch[i]), answers[i]});
        storeAnswered_.notify_all();
    }
}

void TreeService::WaitForAnswers(std::chrono::microseconds limit) {
    std::unique_lock lock(storeMutex_);
    storeAnswered_.wait_for(lock, limit, [&] { return !stored_.empty(); });
}

void TreeService::DeliverUpdates() {
    std::vector<StoredUpdate> done;
    {
        std::lock_guard lock(storeMutex_);
        // Taken in one swap so that the replies and resumed requests below run without the lock:
        // they can reach RunGathered, which locks storeMutex_ itself and would deadlock.
        done.swap(stored_);
    }
    for (StoredUpdate& d : done) {
        --inFlight_;
        // Cleared before Resume, which may hand this peer's next update to a lane and mark it
        // again; clearing afterwards would wipe the new mark.
        storing_.erase(d.update.peer);
        Reply(d.update.peer, d.update.request, d.status);
        if (waiting_.count(d.update.peer)) Resume(d.update.peer);
    }
}

void TreeService::Resume(net::PeerId peer) {
    auto held = waiting_.find(peer);
    std::deque<Message> next = std::move(held->second);
    // The entry goes first, or Handle would find it and put the message back in the queue instead
    // of running it.
    waiting_.erase(held);
    while (!next.empty()) {
        Message m = std::move(next.front());
        next.pop_front();
        Handle(peer, std::move(m));
        // Say update A and reads B and C were held, and the store has lanes: A is gathered, B
        // makes Handle send A to a lane and is queued behind it, and C is appended here after B.
        if (auto again = waiting_.find(peer); again != waiting_.end()) {
            // Another proof or update under way: the rest wait behind it, still in order.
            for (Message& rest : next) again->second.push_back(std::move(rest));
            break;
        }
    }
}

void TreeService::Handle(net::PeerId peer, Message&& m) {
    // What this peer sent before goes first.
    if (gatheredPeers_.count(peer)) RunGathered();
    if (auto held = waiting_.find(peer); held != waiting_.end())
        return held->second.push_back(std::move(m));  // behind its update, now on a lane
    if (m.kind == MessageKind::DbOpenSession) {
        std::set<SessionId>& mine = sessions_[peer];
        if (mine.size() >= kMaxSessionsPerPeer) {
            server_.CountRefusal(peer, "too many sessions");
            return Reply(peer, m.request, DbStatus::Fail(DbError::Denied, "too many sessions"));
        }
        const SessionId session = backend_->OpenSession();
        mine.insert(session);
        return Reply(peer, m.request, DbStatus::Ok(), {{"session", session}});
    }
    const SessionId session = m.Uint("session");
    if (!Owns(peer, session)) {
        server_.CountRefusal(peer, "a session it did not open");
        return Reply(peer, m.request, DbStatus::Fail(DbError::Offline, "no such session"));
    }
    switch (m.kind) {
        case MessageKind::DbCloseSession:
            backend_->CloseSession(session);
            sessions_[peer].erase(session);
            listening_[peer].erase(session);
            return Reply(peer, m.request, DbStatus::Ok());
        case MessageKind::DbListen:
            if (m.Field("on").get<bool>())
                listening_[peer].insert(session);
            else
                listening_[peer].erase(session);
            return Reply(peer, m.request, DbStatus::Ok());
        case MessageKind::DbProve: {
            waiting_[peer];
            {
                std::lock_guard lock(proofsMutex_);
                proofsToDo_.push_back({peer,
                                       m.request,
                                       session,
                                       {m.Text("identity"), m.Text("id"), m.Text("secret")},
                                       DbStatus::Ok()});
            }
            proofsReady_.notify_one();
            return;
        }
        case MessageKind::DbGet: {
            const std::optional<Path> path = ParsePath(m.Text("path"));
            if (!path) return Reply(peer, m.request, DbStatus::Fail(DbError::BadPath, "bad path"));
            ReadResult read = backend_->Get(session, *path);
            return Reply(peer, m.request, read.status, {{"value", std::move(read.value)}});
        }
        case MessageKind::DbUpdate: {
            std::vector<TreeWrite> writes;
            for (const nlohmann::json& pair : m.Field("writes")) {
                std::optional<Path> path = ParsePath(pair[0].get<std::string>());
                // One bad path refuses the whole update before anything is gathered, so no part of
                // it is written.
                if (!path)
                    return Reply(peer, m.request, DbStatus::Fail(DbError::BadPath, "bad path"));
                writes.push_back({std::move(*path), pair[1]});
            }
            gathered_.push_back({peer, m.request, {session, std::move(writes)}});
            gatheredPeers_.insert(peer);
            if (gathered_.size() >= kMaxGathered) RunGathered();
            return;
        }
        case MessageKind::DbCompareAndSet: {
            const std::optional<Path> path = ParsePath(m.Text("path"));
            if (!path) return Reply(peer, m.request, DbStatus::Fail(DbError::BadPath, "bad path"));
            const nlohmann::json& expected = m.Field("expected");
            const nlohmann::json& value = m.Field("value");
            std::optional<nlohmann::json> moved;
            // Stores `value` only if the node still equals `expected`. If `expected` is 5 and the
            // node holds 7, the function returns nothing to store, `moved` keeps the 7 and the
            // reply carries it as "current".
            ReadResult result = backend_->Transaction(
                session, *path,
                [&](const nlohmann::json& current) -> std::optional<nlohmann::json> {
                    if (current == expected) return value;
                    moved = current;
                    return std::nullopt;
                });
            nlohmann::json body = {{"value", std::move(result.value)}};
            if (moved && result.status.error == DbError::Aborted)
                body["current"] = std::move(*moved);
            return Reply(peer, m.request, result.status, std::move(body));
        }
        case MessageKind::DbRoomTicket:
            return IssueTicket(peer, m, session);
        default:
            server_.CountRefusal(peer, "not a database request");
            return Reply(peer, m.request,
                         DbStatus::Fail(DbError::BadValue, "not a database request"));
    }
}

void TreeService::ProveOnWorker() {
    std::unique_lock lock(proofsMutex_);
    for (;;) {
        proofsReady_.wait(lock, [&] { return stopping_ || !proofsToDo_.empty(); });
        // Stopping wins over queued proofs, unlike in RunOnLane: those still waiting go untested
        // and unanswered, while one already being tested is finished before the thread ends.
        if (stopping_) return;
        Proof proof = std::move(proofsToDo_.front());
        proofsToDo_.pop_front();
        lock.unlock();
        proof.status = backend_->Prove(proof.session, proof.credential);
        // Overwrites the secret with zero characters, so the entry waiting in proofsDone_ no
        // longer holds it.
        proof.credential.secret.assign(proof.credential.secret.size(), '\0');
        lock.lock();
        proofsDone_.push_back(std::move(proof));
    }
}

void TreeService::DeliverProofs() {
    RunGathered();
    DeliverUpdates();
    std::deque<Proof> done;
    {
        std::lock_guard lock(proofsMutex_);
        done.swap(proofsDone_);
    }
    for (Proof& proof : done) {
        if (!waiting_.count(proof.peer)) continue;  // the peer left meanwhile
        Reply(proof.peer, proof.request, proof.status);
        Resume(proof.peer);
    }
}

void TreeService::Left(net::PeerId peer) {
    if (gatheredPeers_.count(peer)) RunGathered();  // received, so made, before its sessions go
    if (storing_.count(peer)) {
        // Its update was received, so it is made before its sessions go; what it sent
        // after goes with it, as behind a proof.
        waiting_[peer].clear();
        // The queue was just emptied, so the Resume inside DeliverUpdates starts nothing new for
        // this peer and the loop ends once its one update is answered. Other peers' finished
        // updates are delivered here too.
        while (storing_.count(peer)) {
            WaitForAnswers(std::chrono::milliseconds(1));
            DeliverUpdates();
        }
    }
    // Removing the entry also makes DeliverProofs skip a proof still under way for this peer.
    waiting_.erase(peer);
    listening_.erase(peer);
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    for (SessionId s : it->second) backend_->CloseSession(s);
    sessions_.erase(it);
}

void TreeService::PushChanges() {
    // Done first, so that updates finished by now are among the changes read below instead of
    // waiting for the next call.
    RunGathered();
    DeliverUpdates();
    const ITreeBackend::Changes changes = backend_->ChangesSince(seenChanges_);
    const ITreeBackend::FeedLosses losses = backend_->ChangeFeedLosses();
    if (losses.count != seenLosses_) {
        seenLosses_ = losses.count;
        const nlohmann::json body = {
            {"error",
             static_cast<std::uint64_t>(losses.why.ok() ? DbError::Storage : losses.why.error)},
            {"detail", losses.why.detail.substr(0, net::kMaxTextBytes)}};
        for (const auto& [peer, sessions] : listening_)
            if (!sessions.empty())
                server_.Send(peer, {MessageKind::DbFeedLost, 0, body}, net::kPushChannel);
    }
    if (changes.count == seenChanges_) return;
    // Takes the count that came with these paths; a fresh ChangeCount() could already include
    // later commits, which would then go unreported.
    seenChanges_ = changes.count;
    const Message changed{MessageKind::DbChanged, 0, ChangedBody(changes.paths)};
    for (const auto& [peer, sessions] : listening_)
        if (!sessions.empty()) server_.Send(peer, changed, net::kPushChannel);
}

}  // namespace engine::db
