/*
 * Forwards tree calls over one network connection as numbered request messages and blocks each
 * caller until the reply with its number arrives. Callers register a slot, send for themselves and
 * sleep. The connection's thread reads what comes in, fills the slots and wakes them, or records
 * pushed changes and feed losses for the polling methods. Once the connection is marked lost it
 * stays so, and later calls fail without sending. Transactions are built on top of this, as a read
 * followed by compare-and-set requests.
 */
#include "engine/db/remote_tree_backend.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/db/change_log.h"
#include "engine/net/net_client.h"

namespace engine::db {
namespace {

using net::Message;
using net::MessageKind;

// How long the connection's thread waits for traffic between its turns over the
// connection (acknowledgements, resends, pushes).
constexpr std::chrono::milliseconds kServiceWait{1};

DbStatus StatusOf(const Message& reply) {
    const std::uint64_t number = reply.Uint("error");
    // Compared as an integer before the cast, so a number this build has no name for never becomes
    // a DbError. The test takes Storage as the highest value: an enumerator placed after it would
    // be reported as unknown here.
    if (number > static_cast<std::uint64_t>(DbError::Storage))
        return DbStatus::Fail(DbError::Storage, "the server answered an unknown error");
    return {static_cast<DbError>(number), reply.Text("detail")};
}

// The paths a DbChanged names; nullopt when it names none or one is no path (everything
// is read again rather than trusting it).
std::optional<std::vector<Path>> PathsOf(const Message& changed) {
    if (!changed.Has("paths")) return std::nullopt;
    std::vector<Path> paths;
    for (const nlohmann::json& text : changed.Field("paths")) {
        std::optional<Path> path = ParsePath(text.get<std::string>());
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace

// A caller sends its own request and flushes it at once, under `wire`, rather than
// handing it to the connection's thread: that hand-off, and the wait for that thread's
// next turn, was most of a write's time. The thread waits for traffic outside `wire`, then
// takes it to read what came.
struct RemoteTreeBackend::Impl {
    std::unique_ptr<net::NetClient> client;  // under `wire`
    std::string name;
    // The order follows from Loop, which holds this while Service runs Take, and Take locks
    // `mutex`. Locking `wire` with `mutex` already held could deadlock against that thread.
    std::mutex wire;  // taken before `mutex` when both are held

    std::mutex mutex;
    std::condition_variable answered;
    // One entry per call under way, empty until its reply comes. Call keeps an iterator into it
    // while unlocked, which works because inserting or erasing other entries of a std::map leaves
    // that iterator valid.
    std::map<std::uint64_t, std::optional<Message>> waiting;
    std::uint64_t nextRequest = 1;
    bool lost = false;
    std::string lostWhy;

    ChangeLog changes;  // under `mutex`
    FeedLosses losses;  // under `mutex`
    std::atomic<bool> stop{false};
    std::thread thread;

    void Loop() {
        std::string why;
        while (!stop.load()) {
            bool ok;
            {
                std::lock_guard lock(wire);
                // A zero wait keeps `wire` held only for the work at hand, so callers can send in
                // between.
                ok = client->Service(
                    std::chrono::milliseconds(0), [this](Message&& m) { Take(std::move(m)); },
                    &why);
            }
            if (!ok) {
                std::lock_guard lock(mutex);
                return MarkLost(why);
            }
            client->WaitForTraffic(kServiceWait);
        }
    }

    // Under `mutex`; once.
    void MarkLost(const std::string& why) {
        // The connection's thread and a caller whose send failed can both get here; the first
        // cause stands and the loss is counted once.
        if (lost) return;
        lost = true;
        lostWhy = why.empty() ? "the connection to " + name + " was lost" : why;
        // Listeners hear of it: nothing will tell them of changes any more.
        ++losses.count;
        losses.why = DbStatus::Fail(DbError::Offline, lostWhy);
        // No paths means that anything may have changed, as with a push whose paths could not be
        // read.
        changes.Record(std::nullopt);
        answered.notify_all();
    }

    void Take(Message&& m) {
        std::lock_guard lock(mutex);
        if (m.kind == MessageKind::DbChanged) {
            changes.Record(PathsOf(m));
            return;
        }
        if (m.kind == MessageKind::DbFeedLost) {
            // The connection itself still works after this push, so `lost` stays false and calls
            // go on; only the feed is reported broken. The status kept is a failure even if the
            // push carried no error.
            const DbStatus cause = StatusOf(m);
            ++losses.count;
            losses.why = DbStatus::Fail(cause.ok() ? DbError::Storage : cause.error,
                                        name + ": " + cause.detail);
            return;
        }
        auto it = waiting.find(m.request);
        if (it == waiting.end()) return;  // the caller gave up on it
        it->second = std::move(m);
        // All callers share one condition variable, so all are woken and each looks at its own
        // slot.
        answered.notify_all();
    }

    // The answer, or nullopt with *failure.
    std::optional<Message> Call(Message request, DbStatus* failure) {
        std::unique_lock lock(mutex);
        if (lost) {
            *failure = DbStatus::Fail(DbError::Offline, lostWhy);
            return std::nullopt;
        }
        const std::uint64_t id = nextRequest++;
        request.request = id;
        // The slot must exist before the request goes out: a reply that found none would be
        // dropped by Take, and the caller would wait out the whole timeout.
        auto slot = waiting.emplace(id, std::nullopt).first;
        // Released before `wire` is taken, to keep the lock order.
        lock.unlock();
        bool sent;
        {
            std::lock_guard sending(wire);
            sent = client->Send(request);
            if (sent) client->Flush();
        }
        lock.lock();
        // A failed send counts as a lost connection for everyone, so the other waiting calls end
        // too. The empty cause selects the general text.
        if (!sent) MarkLost({});
        // False only when kCallTimeout (30 seconds) passes with neither an answer nor a loss,
        // which is how TimedOut is told from Offline below.
        const bool done =
            answered.wait_for(lock, kCallTimeout, [&] { return slot->second || lost; });
        // Moved out and erased under the same lock, so Take cannot write to a slot that is gone.
        // An answer that arrived before the connection was lost is still returned.
        std::optional<Message> answer = std::move(slot->second);
        waiting.erase(slot);
        if (answer) {
            if (answer->kind != MessageKind::DbReply) {
                *failure =
                    DbStatus::Fail(DbError::Storage, "the server answered with another kind");
                return std::nullopt;
            }
            return answer;
        }
        *failure = done ? DbStatus::Fail(DbError::Offline, lostWhy)
                        : DbStatus::Fail(DbError::TimedOut, "no answer from " + name);
        return std::nullopt;
    }

    DbStatus Simple(Message request) {
        DbStatus failure;
        const std::optional<Message> answer = Call(std::move(request), &failure);
        return answer ? StatusOf(*answer) : failure;
    }
};

RemoteTreeBackend::RemoteTreeBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RemoteTreeBackend::~RemoteTreeBackend() {
    // The thread works on a raw pointer to Impl, so it must have ended before `impl_` is
    // destroyed.
    impl_->stop = true;
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::shared_ptr<RemoteTreeBackend> RemoteTreeBackend::Connect(const net::Endpoint& server,
                                                              const net::PublicKey& serverKey,
                                                              std::chrono::milliseconds timeout,
                                                              std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->client = net::NetClient::Connect(server, serverKey, timeout, error);
    if (!impl->client) return nullptr;
    impl->name = "the database server " + server.Text();
    Impl* raw = impl.get();
    auto backend = std::make_shared<RemoteTreeBackend>(std::move(impl));
    // Started last, when `client` and `name` are set, since Loop uses both. Moving the unique_ptr
    // did not move the Impl, so `raw` still points to it.
    raw->thread = std::thread([raw] { raw->Loop(); });
    return backend;
}

bool RemoteTreeBackend::connected() const {
    std::lock_guard lock(impl_->mutex);
    return !impl_->lost;
}

SessionId RemoteTreeBackend::OpenSession() {
    DbStatus failure;
    const std::optional<Message> answer =
        impl_->Call({MessageKind::DbOpenSession, 0, nlohmann::json::object()}, &failure);
    // 0 names no session: every call on it then ends with the server's refusal.
    return answer && StatusOf(*answer).ok() ? answer->Uint("session") : 0;
}

void RemoteTreeBackend::CloseSession(SessionId session) {
    // The outcome is dropped, but the call still waits for the reply, a loss or the timeout.
    impl_->Simple({MessageKind::DbCloseSession, 0, {{"session", session}}});
}

DbStatus RemoteTreeBackend::Prove(SessionId session, const Credential& credential) {
    return impl_->Simple({MessageKind::DbProve,
                          0,
                          {{"session", session},
                           {"identity", credential.identity},
                           {"id", credential.id},
                           {"secret", credential.secret}}});
}

ReadResult RemoteTreeBackend::Get(SessionId session, const Path& path) {
    DbStatus failure;
    std::optional<Message> answer = impl_->Call(
        {MessageKind::DbGet, 0, {{"session", session}, {"path", PathText(path)}}}, &failure);
    if (!answer) return {failure, nullptr};
    return {StatusOf(*answer), answer->Field("value")};
}

DbStatus RemoteTreeBackend::Update(SessionId session, const std::vector<TreeWrite>& writes) {
    // A malformed update is refused here, without a round trip.
    if (DbStatus shape = CheckUpdate(writes); !shape.ok()) return shape;
    // An array of [path, value] pairs keeps the order of `writes`; a JSON object would sort them
    // by path.
    nlohmann::json list = nlohmann::json::array();
    for (const TreeWrite& w : writes)
        list.push_back(nlohmann::json::array({PathText(w.path), w.value}));
    return impl_->Simple(
        {MessageKind::DbUpdate, 0, {{"session", session}, {"writes", std::move(list)}}});
}

ReadResult RemoteTreeBackend::Transaction(SessionId session, const Path& path,
                                          const TransactionFunction& change) {
    // Only the first value is read separately. If it is 5 and `change` makes 6, the request says
    // expected 5, value 6. Should the server answer Aborted with current 7, `change` runs again on
    // 7. It can therefore run up to 32 times and should have no side effects that matter when
    // repeated.
    ReadResult current = Get(session, path);
    if (!current.status.ok()) return {current.status, nullptr};
    for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
        std::optional<nlohmann::json> next = change(current.value);
        if (!next)
            return {DbStatus::Fail(DbError::Aborted, "transaction at " + PathText(path)), nullptr};
        if (DbStatus shape = CheckUpdate({{path, *next}}); !shape.ok()) return {shape, nullptr};
        DbStatus failure;
        std::optional<Message> answer = impl_->Call({MessageKind::DbCompareAndSet,
                                                     0,
                                                     {{"session", session},
                                                      {"path", PathText(path)},
                                                      {"expected", current.value},
                                                      {"value", std::move(*next)}}},
                                                    &failure);
        // Not tried again: after a timeout or a loss the server may already have made the write,
        // so the outcome is unknown to the caller.
        if (!answer) return {failure, nullptr};
        const DbStatus status = StatusOf(*answer);
        // Only an Aborted that carries the present value leads to another attempt; without one
        // there is nothing to compute from, and the status goes to the caller.
        if (status.error == DbError::Aborted && answer->body.contains("current")) {
            current.value = answer->Field("current");  // another writer came between: again
            continue;
        }
        return {status, status.ok() ? answer->Field("value") : nlohmann::json()};
    }
    return {DbStatus::Fail(DbError::Aborted,
                           "transaction at " + PathText(path) + ": the node kept changing"),
            nullptr};
}

ReadResult RemoteTreeBackend::RoomTicket(SessionId session, const std::string& account,
                                         const std::string& character) {
    DbStatus failure;
    std::optional<Message> answer =
        impl_->Call({MessageKind::DbRoomTicket,
                     0,
                     {{"session", session}, {"account", account}, {"character", character}}},
                    &failure);
    if (!answer) return {failure, nullptr};
    const DbStatus status = StatusOf(*answer);
    return {status, status.ok() ? answer->Field("value") : nlohmann::json()};
}

std::uint64_t RemoteTreeBackend::ChangeCount() {
    std::lock_guard lock(impl_->mutex);
    return impl_->changes.count();
}

ITreeBackend::Changes RemoteTreeBackend::ChangesSince(std::uint64_t since) {
    std::lock_guard lock(impl_->mutex);
    // Count and paths are taken under one lock, so no change can fall between them and be missed
    // by a caller that passes this count next time.
    return {impl_->changes.count(), impl_->changes.Since(since)};
}

void RemoteTreeBackend::SetListening(SessionId session, bool on) {
    impl_->Simple({MessageKind::DbListen, 0, {{"session", session}, {"on", on}}});
}

ITreeBackend::FeedLosses RemoteTreeBackend::ChangeFeedLosses() {
    std::lock_guard lock(impl_->mutex);
    // Copied under the lock so that the count and its cause belong together.
    return impl_->losses;
}

}  // namespace engine::db
