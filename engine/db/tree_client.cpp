/*
 * Turns calls from any thread into jobs that one worker runs against the back end in order, while
 * a watchdog thread ends those that take too long. Each call wraps its completion in a Once shared
 * by the job and its time limit, so the first to finish wins and the other does nothing. Between
 * jobs, or when idle for `listenPoll`, the worker asks the store for changes and re-reads the
 * affected listeners. Three mutexes guard the queue, the deadlines and the listener list, and user
 * callbacks run with none of them held, so they may call back into the client.
 */
#include "engine/db/tree_client.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/db/change_log.h"

namespace engine::db {
namespace {

// A completion that runs once, whichever of the worker (the answer) and the watchdog (the
// time limit) gets there first.
template <class... A>
class Once {
public:
    explicit Once(std::function<void(A...)> fn) : fn_(std::move(fn)) {}
    // The exchange picks one winner. The function is moved out before it runs, so what it captured
    // is freed when it returns, even while a job or time limit still holds this object.
    void Finish(A... args) {
        if (ended_.exchange(true)) return;
        auto fn = std::move(fn_);
        if (fn) fn(args...);
    }

private:
    std::atomic<bool> ended_{false};
    std::function<void(A...)> fn_;
};
using DoneOnce = Once<const DbStatus&>;
using ReadOnce = Once<const DbStatus&, const Snapshot&>;

DbStatus BadPath(std::size_t size) {
    // Outside text may reach here; only its length goes to the log line.
    return DbStatus::Fail(DbError::BadPath,
                          "path of " + std::to_string(size) + " bytes is not valid");
}

std::string LastKey(const Path& path) {
    return path.empty() ? std::string() : path.back();
}

}  // namespace

// The session and the starting change count are set before the threads start, because the worker
// uses both without a lock.
TreeClient::TreeClient(std::shared_ptr<ITreeBackend> backend, ClientOptions options)
    : backend_(std::move(backend)), options_(options) {
    session_ = backend_->OpenSession();
    seenChanges_ = backend_->ChangeCount();
    worker_ = std::thread([this] { WorkerLoop(); });
    watchdog_ = std::thread([this] { WatchdogLoop(); });
}

// Must not run on the worker or the watchdog, since it joins both. The worker stops first, leaving
// its queue behind; the jobs left are failed here, then the watchdog is let go, and the session is
// closed once no thread can use it.
TreeClient::~TreeClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // Taken after the join: a completion the worker was running may have asked for more, and
    // a failure handler may ask again; every one of them still ends once.
    for (;;) {
        std::deque<Job> left;
        {
            // The queue is swapped out so that the handlers run unlocked: one that starts a new
            // operation needs this mutex in Enqueue.
            std::lock_guard lock(mutex_);
            left.swap(jobs_);
        }
        if (left.empty()) break;
        for (Job& job : left) {
            Guarded("an operation",
                    [&] { job.fail(DbStatus::Fail(DbError::Offline, "client closed")); });
            Settle(job.id);
        }
    }
    {
        // The watchdog leaves only when `timeouts_` is empty, so it is cleared before the wake and
        // the join.
        std::lock_guard lock(deadlineMutex_);
        timeouts_.clear();
        byDeadline_.clear();
    }
    deadlineWake_.notify_all();
    watchdog_.join();
    backend_->CloseSession(session_);
}

// Does not wake the worker, so an idle one may take up to `listenPoll` to poll again. Polling
// stops while offline and `seenChanges_` stays put, so changes committed meanwhile are noticed
// then.
void TreeClient::GoOnline() {
    online_.store(true);
}

// Read by the worker before each job: one already running goes on, and queued ones fail as their
// turn comes.
void TreeClient::GoOffline() {
    online_.store(false);
}

// The limit runs from this call, so time spent in the queue counts: with 10 s allowed, a job that
// waits 4 s has 6 s left. Passing it ends only the completion; the job is not cancelled, so a
// write reported as TimedOut may still be committed.
template <class Finish>
void TreeClient::Enqueue(std::function<void()> run, std::shared_ptr<Finish> finish) {
    Job job;
    job.run = std::move(run);
    job.fail = [finish](const DbStatus& status) {
        if constexpr (std::is_same_v<Finish, ReadOnce>)
            finish->Finish(status, Snapshot());
        else
            finish->Finish(status);
    };
    job.id = nextId_.fetch_add(1);
    {
        // The limit is registered before the job is queued. The other way round, a quick worker
        // could settle the job first and leave its entry behind until the deadline.
        std::lock_guard lock(deadlineMutex_);
        byDeadline_.emplace(std::chrono::steady_clock::now() + options_.timeout, job.id);
        timeouts_[job.id] = [fail = job.fail] {
            fail(DbStatus::Fail(DbError::TimedOut, "no answer in time"));
        };
    }
    deadlineWake_.notify_all();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// Logs what was thrown but gives `failed` just the name of the work. A throw from `failed` is
// caught too, so nothing escapes into the thread's loop.
void TreeClient::Guarded(const char* what, const std::function<void()>& work,
                         const std::function<void(const DbStatus&)>& failed) {
    std::string why;
    try {
        work();
        return;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "an unknown exception";
    }
    // The message may quote stored text; it goes to the log only, cut short.
    constexpr std::size_t kShown = 160;
    if (why.size() > kShown) why = why.substr(0, kShown) + "...";
    Log::Error(std::string("Database client: ") + what + " threw: " + why);
    if (!failed) return;
    try {
        failed(DbStatus::Fail(DbError::Internal, std::string(what) + " threw"));
    } catch (...) {
        Log::Error(std::string("Database client: the failure handler of ") + what + " threw too");
    }
}

// Removes the time limit but leaves the job's entry in `byDeadline_`, which is ordered by time,
// not id. The watchdog discards that entry when it comes due and finds no limit for it.
void TreeClient::Settle(std::uint64_t jobId) {
    std::lock_guard lock(deadlineMutex_);
    timeouts_.erase(jobId);
}

void TreeClient::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Wakes for a job, for shutdown, or after `listenPoll` with neither, which is the idle
            // poll.
            wake_.wait_for(lock, options_.listenPoll, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            if (jobs_.empty()) {
                // Listener handlers may start operations, and Enqueue locks this mutex.
                lock.unlock();
                if (online_.load()) Guarded("a listener", [this] { PollListeners(); });
                continue;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Once a completion has started, `fail` is a no-op: the operation has ended already.
        if (online_.load())
            Guarded("an operation", job.run, job.fail);
        else
            Guarded("an operation",
                    [&] { job.fail(DbStatus::Fail(DbError::Offline, "client is offline")); });
        Settle(job.id);
        // Polling after each job as well keeps a busy queue from starving the listeners, and
        // reports a client's own write soon after its completion.
        if (online_.load()) Guarded("a listener", [this] { PollListeners(); });
    }
}

// Holds `deadlineMutex_` except while waiting or running an expiry. It takes `mutex_` inside it,
// so no code may lock the two in the opposite order; Enqueue takes them one after the other.
void TreeClient::WatchdogLoop() {
    std::unique_lock lock(deadlineMutex_);
    for (;;) {
        {
            std::lock_guard stop(mutex_);
            // Stopping alone is not enough: the destructor may still be waiting for a blocked job,
            // whose limit must go on working.
            if (stopping_ && timeouts_.empty()) return;
        }
        if (byDeadline_.empty()) {
            deadlineWake_.wait_for(lock, std::chrono::milliseconds(200));
            continue;
        }
        const auto first = byDeadline_.begin();
        // A copy: the entry may be erased while this waits.
        const auto deadline = first->first;
        if (deadline > std::chrono::steady_clock::now()) {
            // Starts over after waking, since an earlier deadline or the shutdown may have come in
            // meanwhile.
            deadlineWake_.wait_until(lock, deadline);
            continue;
        }
        const std::uint64_t id = first->second;
        byDeadline_.erase(first);
        auto it = timeouts_.find(id);
        // The job was settled before its deadline.
        if (it == timeouts_.end()) continue;
        std::function<void()> expire = std::move(it->second);
        timeouts_.erase(it);
        // Unlocked because the completion may start another operation, which needs this mutex.
        lock.unlock();
        Guarded("a time limit", expire);
        lock.lock();
    }
}

// Runs on the worker, with the list unlocked before the store is called. The new state is noted
// after the call, so if that throws, the next round tells the store again.
void TreeClient::TellListening() {
    bool listening;
    {
        std::lock_guard lock(listenersMutex_);
        listening = !listeners_.empty();
    }
    if (listening == toldListening_) return;
    backend_->SetListening(session_, listening);
    toldListening_ = listening;
}

// Works on a copy of the list, whose shared pointers keep a listener alive if Unlisten removes it
// during the round. First it ends listeners whose feed was lost, then it delivers changes.
void TreeClient::PollListeners() {
    TellListening();
    std::vector<std::shared_ptr<Listener>> watching;
    {
        std::lock_guard lock(listenersMutex_);
        if (listeners_.empty()) return;
        for (auto& [id, listener] : listeners_) watching.push_back(listener);
    }
    const ITreeBackend::Changes changes = backend_->ChangesSince(seenChanges_);
    const ITreeBackend::FeedLosses losses = backend_->ChangeFeedLosses();
    for (const auto& listener : watching) {
        // An unprimed listener has not been attached yet and takes its own loss count when it is.
        // One attached at count 0 is ended once the count reads 1.
        if (!listener->primed.load() || listener->losses == losses.count) continue;
        {
            std::lock_guard lock(listenersMutex_);
            listeners_.erase(listener->id);
        }
        // Unlisten may have come first: then it is not told.
        if (listener->active.exchange(false) && listener->ended)
            Guarded("a listener's end", [&] { listener->ended(losses.why); });
    }
    // Comes after the loss check because a feed can be lost without the count moving.
    if (changes.count == seenChanges_) return;
    // This count was taken before the reads below, so a commit that lands during them moves it
    // again and brings another round.
    seenChanges_ = changes.count;
    for (const auto& listener : watching) {
        if (!listener->active.load() || !listener->primed.load()) continue;
        if (changes.paths &&
            std::none_of(changes.paths->begin(), changes.paths->end(),
                         [&](const Path& p) { return Touches(p, listener->path); }))
            continue;
        ReadResult read = backend_->Get(session_, listener->path);
        // Compares with the last value seen, so commits between two rounds merge: 1, 2, 3 delivers
        // 3, and 1, 2, 1 delivers nothing. A failed read keeps the old value for the next
        // comparison.
        if (!read.status.ok() || read.value == listener->last) continue;
        nlohmann::json previous = std::move(listener->last);
        listener->last = read.value;
        if (listener->kind == ListenKind::Value) {
            if (listener->active.load())
                Guarded("a listener",
                        [&] { listener->handler(Snapshot(LastKey(listener->path), read.value)); });
            continue;
        }
        // Children can be compared only between two objects; when the node appears, vanishes or
        // becomes a leaf, just the remembered value changes.
        if (!read.value.is_object() || !previous.is_object()) continue;
        for (const Snapshot& child : Snapshot(LastKey(listener->path), read.value).Children()) {
            auto before = previous.find(child.key());
            // From {"a":1,"b":2} to {"a":1,"b":3,"c":4} only b is reported: a is equal and c is
            // new.
            if (before == previous.end() || *before == child.value()) continue;
            // Checked again for each child, as the handler may have called Unlisten on an earlier
            // one.
            if (listener->active.load()) Guarded("a listener", [&] { listener->handler(child); });
        }
    }
}

void TreeClient::Prove(Credential credential, Done done) {
    auto finish = std::make_shared<DoneOnce>(std::move(done));
    Enqueue(
        [this, finish, credential = std::move(credential)] {
            finish->Finish(backend_->Prove(session_, credential));
        },
        finish);
}

// The path is parsed during the call, because the text may not outlive it. A bad one is still
// queued, so that its completion never runs inside the call. A failed read hands over a null
// value.
void TreeClient::Get(std::string_view text, ReadDone done) {
    auto finish = std::make_shared<ReadOnce>(std::move(done));
    Enqueue(
        [this, finish, path = ParsePath(text), size = text.size()] {
            if (!path) return finish->Finish(BadPath(size), Snapshot());
            ReadResult read = backend_->Get(session_, *path);
            finish->Finish(read.status,
                           Snapshot(LastKey(*path), read.status.ok() ? read.value : nullptr));
        },
        finish);
}

void TreeClient::RoomTicket(std::string account, std::string character, ReadDone done) {
    auto finish = std::make_shared<ReadOnce>(std::move(done));
    Enqueue(
        [this, finish, account = std::move(account), character = std::move(character)] {
            ReadResult ticket = backend_->RoomTicket(session_, account, character);
            finish->Finish(ticket.status,
                           Snapshot("ticket", ticket.status.ok() ? ticket.value : nullptr));
        },
        finish);
}

void TreeClient::Set(std::string_view path, nlohmann::json value, Done done) {
    Update({{std::string(path), std::move(value)}}, std::move(done));
}

// Removal is a write of null, so Set with a null value does the same.
void TreeClient::Remove(std::string_view path, Done done) {
    Update({{std::string(path), nullptr}}, std::move(done));
}

// Parsing stops at the first bad path, and then the whole update is refused without the back end
// seeing any of it.
void TreeClient::Update(Writes writes, Done done) {
    auto finish = std::make_shared<DoneOnce>(std::move(done));
    std::vector<TreeWrite> parsed;
    std::optional<std::size_t> badSize;
    for (auto& [text, value] : writes) {
        auto path = ParsePath(text);
        if (!path) {
            badSize = text.size();
            break;
        }
        parsed.push_back({std::move(*path), std::move(value)});
    }
    Enqueue(
        [this, finish, parsed = std::move(parsed), badSize] {
            if (badSize) return finish->Finish(BadPath(*badSize));
            finish->Finish(backend_->Update(session_, parsed));
        },
        finish);
}

void TreeClient::Transaction(std::string_view text, TransactionFunction change, ReadDone done) {
    auto finish = std::make_shared<ReadOnce>(std::move(done));
    Enqueue(
        [this, finish, path = ParsePath(text), size = text.size(), change = std::move(change)] {
            // With a bad path `change` is never called.
            if (!path) return finish->Finish(BadPath(size), Snapshot());
            ReadResult result = backend_->Transaction(session_, *path, change);
            finish->Finish(result.status,
                           Snapshot(LastKey(*path), result.status.ok() ? result.value : nullptr));
        },
        finish);
}

// The handler may run before the caller has received the id, since the worker can attach at once.
// An Unlisten before attachment does not cancel the queued job: `attached` still hears the result,
// but the handler is not called.
TreeClient::ListenerId TreeClient::Listen(std::string_view text, ListenKind kind, Handler handler,
                                          Done attached, Done ended) {
    auto finish = std::make_shared<DoneOnce>(std::move(attached));
    auto listener = std::make_shared<Listener>();
    listener->id = nextId_.fetch_add(1);
    listener->kind = kind;
    listener->handler = std::move(handler);
    listener->ended = std::move(ended);
    const ListenerId id = listener->id;
    {
        // Listed at once, so that an Unlisten before the attachment ran finds it.
        std::lock_guard lock(listenersMutex_);
        listeners_[id] = listener;
    }
    Enqueue(
        [this, finish, listener, path = ParsePath(text), size = text.size()] {
            auto drop = [&](const DbStatus& status) {
                {
                    std::lock_guard lock(listenersMutex_);
                    listeners_.erase(listener->id);
                }
                finish->Finish(status);
            };
            if (!path) return drop(BadPath(size));
            TellListening();  // before the read, so that no change after it goes untold
            listener->path = *path;
            // Taken before the read, so a loss during it makes the counts differ and ends the
            // listener in a later round.
            listener->losses = backend_->ChangeFeedLosses().count;
            ReadResult read = backend_->Get(session_, *path);
            if (!read.status.ok()) return drop(read.status);
            listener->last = read.value;
            // Set last: it tells PollListeners that the path, loss count and last value are filled
            // in.
            listener->primed.store(true);
            finish->Finish(DbStatus::Ok());
            // Runs after `attached`, so the first value follows the success. ChildChanged gets no
            // first call; the value just read is its baseline.
            if (listener->kind == ListenKind::Value && listener->active.load())
                listener->handler(Snapshot(LastKey(*path), read.value));
        },
        finish);
    return id;
}

// An unknown or already removed id does nothing. Erasing keeps the listener out of later rounds,
// and clearing `active` reaches a round that has already copied the list. It does not wait for a
// handler under way, so a handler may call it, but what the handler uses must outlive that run.
void TreeClient::Unlisten(ListenerId id) {
    std::shared_ptr<Listener> listener;
    {
        std::lock_guard lock(listenersMutex_);
        auto it = listeners_.find(id);
        if (it == listeners_.end()) return;
        listener = it->second;
        listeners_.erase(it);
    }
    listener->active.store(false);
}

}  // namespace engine::db
