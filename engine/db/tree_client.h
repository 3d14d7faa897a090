#pragma once
// The client of a tree database: one session on a back end, operations queued to one
// worker thread of its own, and listeners.
//
// Contract of every operation: it may be started from any thread; it ends exactly once, on
// a thread of this client (never inside the call), with success or a named error. A path
// that is not valid ends with BadPath before the back end sees it; an operation without an
// answer within the time limit ends with TimedOut (a late answer is then dropped); while
// the client is offline an operation ends with Offline. Operations run in the order they
// were started. A job or a completion that throws is caught on the worker: the operation
// ends with Internal if it had not ended yet, a log line names the cause, and the worker
// goes on; nothing thrown on a thread of this client ends the process.
//
// Listeners watch a path (checked like a read: the rules must allow the session to read
// it). After any commit to the store, this client's or another's (also in another process),
// the client reads each listened path again and calls, on its worker thread:
//   Value:        the handler with the node, once when attached and after each change;
//   ChildChanged: the handler with each child whose value changed (not added or removed).
// The store is told whether the client has listeners (a server pushes changes only to
// those that have), and when it names the paths a commit changed, only the listeners at,
// above or under one of them read again. A listener ends by itself only when the store lost its
// feed of changes after it was attached (tree_backend.h): it is then dropped and `ended` hears the
// cause, once, on the worker; never after Unlisten.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/db/snapshot.h"
#include "engine/db/tree_backend.h"

namespace engine::db {

struct ClientOptions {
    std::chrono::milliseconds timeout{10000};
    // How often the store is asked whether anything changed while listeners are attached.
    std::chrono::milliseconds listenPoll{100};
};

class TreeClient {
public:
    using Done = std::function<void(const DbStatus&)>;
    using ReadDone = std::function<void(const DbStatus&, const Snapshot&)>;
    using Handler = std::function<void(const Snapshot&)>;
    enum class ListenKind { Value, ChildChanged };
    using ListenerId = std::uint64_t;
    using Writes = std::vector<std::pair<std::string, nlohmann::json>>;

    explicit TreeClient(std::shared_ptr<ITreeBackend> backend, ClientOptions options = {});
    // Stops the worker; operations not yet run end with Offline.
    ~TreeClient();
    TreeClient(const TreeClient&) = delete;
    TreeClient& operator=(const TreeClient&) = delete;

    void GoOnline();
    void GoOffline();
    bool online() const { return online_.load(); }

    void Prove(Credential credential, Done done);
    void Get(std::string_view path, ReadDone done);
    void Set(std::string_view path, nlohmann::json value, Done done);
    void Remove(std::string_view path, Done done);
    // Paths relative to the root ("/Ch/x/Level" or "Ch/x/Level"); all or none.
    void Update(Writes writes, Done done);
    void Transaction(std::string_view path, TransactionFunction change, ReadDone done);
    // A room ticket for one of the session's proven account's characters: the snapshot's
    // value is its text (ITreeBackend::RoomTicket).
    void RoomTicket(std::string account, std::string character, ReadDone done);

    ListenerId Listen(std::string_view path, ListenKind kind, Handler handler, Done attached,
                      Done ended = nullptr);
    // Any thread; after it returns the handler is not started again.
    void Unlisten(ListenerId id);

private:
    struct Listener {
        ListenerId id = 0;
        Path path;
        ListenKind kind = ListenKind::Value;
        Handler handler;
        Done ended;
        std::uint64_t losses = 0;  // the store's feed losses when it was attached
        nlohmann::json last;
        std::atomic<bool> active{true};
        std::atomic<bool> primed{false};  // attached: path and last value known
    };
    struct Job {
        std::uint64_t id = 0;
        std::function<void()> run;
        std::function<void(const DbStatus&)> fail;
    };

    template <class Finish>
    void Enqueue(std::function<void()> run, std::shared_ptr<Finish> finish);
    void WorkerLoop();
    void WatchdogLoop();
    void PollListeners();
    // Tells the store whether this client listens, when that changed since it last told.
    void TellListening();
    void Settle(std::uint64_t jobId);
    // Runs `work` on a thread of this client; a throw is logged, then `failed` (if any) runs.
    static void Guarded(const char* what, const std::function<void()>& work,
                        const std::function<void(const DbStatus&)>& failed = nullptr);

    std::shared_ptr<ITreeBackend> backend_;
    ClientOptions options_;
    SessionId session_ = 0;
    std::atomic<bool> online_{true};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> nextId_{1};

    std::mutex listenersMutex_;
    std::map<ListenerId, std::shared_ptr<Listener>> listeners_;
    std::uint64_t seenChanges_ = 0;
    bool toldListening_ = false;  // the worker's

    // Deadlines of operations under way; the watchdog ends the overdue ones.
    std::mutex deadlineMutex_;
    std::condition_variable deadlineWake_;
    std::multimap<std::chrono::steady_clock::time_point, std::uint64_t> byDeadline_;
    std::map<std::uint64_t, std::function<void()>> timeouts_;

    std::thread worker_;
    std::thread watchdog_;
};

}  // namespace engine::db
