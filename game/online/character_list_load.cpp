// The account's character list for the lobby, and the sign-in marker that ends this
// sign-in when another client signs in to the same account.
#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/core/time.h"
#include "game/base/application.h"
#include "game/base/sh.h"
#include "game/online/db_reading.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/user_authorization.h"

namespace tharnvale {

using engine::db::DbStatus;
using engine::db::Snapshot;
using namespace db_reading;
using NRP = SH::NetRootPath;

namespace {

constexpr std::int32_t kMarkerLow = -1231232;  // included
constexpr std::int32_t kMarkerHigh = 1231232;  // excluded

// The span is 2462464, which fits 1744 whole times below the limit 4294537216; draws at or above
// that are repeated, since they would favour the low remainders.
std::string NewMarker() {
    std::uint32_t bits = 0;
    const std::uint32_t span = static_cast<std::uint32_t>(kMarkerHigh - kMarkerLow);
    // Rejection keeps the draw uniform over the span.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    do engine::FillSecureRandom(&bits, sizeof(bits));
    while (bits >= limit);
    // The remainder runs from 0 to 2462463, so the marker runs from -1231232 to 1231231. The
    // signed 64-bit cast keeps the negative base from turning into a large unsigned number.
    return std::to_string(kMarkerLow + static_cast<std::int64_t>(bits % span));
}

}  // namespace

// Copied under the lock because StartListLoad may replace the text while another thread reads it.
std::string RealtimeDbProcessor::lastMarker() const {
    std::lock_guard lock(markerMutex_);
    return marker_;
}

// Replaces any load still in progress, whose callback is then dropped uncalled. Late answers to it
// are told apart by their generation.
void RealtimeDbProcessor::UploadCharList(engine::Action<const AccountCharacterList&> loaded) {
    load_ = std::make_unique<ListLoad>();
    load_->done = std::move(loaded);
    StartListLoad();
}

// Serves the first attempt and each restart. It resets what belongs to one attempt but leaves done
// and restarts alone; clearing restarts here would defeat the limit in CheckListLoad.
void RealtimeDbProcessor::StartListLoad() {
    const std::string account = UserAuthorization::CurrentGUID;
    if (!CheckGuid(account, "account id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    ListLoad& load = *load_;
    // Holds CheckListLoad back until the names arrive. Otherwise zero records would match zero
    // expected and the load would finish at once with an empty list.
    load.collecting = false;
    load.expected = 0;
    load.timeout = kFirstRecordTimeout;
    load.currtime = 0;
    load.records = {};
    std::uint64_t generation;
    std::string marker = NewMarker();
    {
        // Generation, marker and listener change under one lock before the write is sent, so a
        // callback of the previous watch finds its generation outdated and returns instead of
        // taking the new marker for another client's.
        std::lock_guard lock(markerMutex_);
        generation = ++markerGeneration_;
        marker_ = marker;
        if (markerListener_) client->Unlisten(markerListener_);
        markerListener_ = 0;
    }
    load.generation = generation;
    const std::string markerPath = AccountPath(account, NRP::AbAcc);
    const std::string namesPath = AccountPath(account, NRP::AccProtector);
    // The completions run on the client's worker and use that client, never `client_`: the
    // main thread may be resetting it (the client's destructor joins this worker after the
    // pointer is cleared).
    client->Set(markerPath, marker, [this, client, generation, namesPath](const DbStatus& s) {
        if (Failed(s, "sign-in marker write")) return;
        // The watch starts only after the write has succeeded, when the marker of an earlier
        // sign-in has already been overwritten.
        WatchMarker(*client, generation);
        client->Get(namesPath, [this, generation](const DbStatus& r, const Snapshot& names) {
            if (Failed(r, "character list read")) return;
            // load_ has no lock and this runs on the worker, so the names are posted on instead of
            // being handled here. The generation goes with them to show which attempt they answer.
            Post([generation, names] {
                Singleton<RealtimeDbProcessor>::Current().OnNameList(generation, names);
            });
        });
    });
}

void RealtimeDbProcessor::WatchMarker(engine::db::TreeClient& client, std::uint64_t generation) {
    const std::string path = AccountPath(UserAuthorization::CurrentGUID, NRP::AbAcc);
    // Runs on the worker: the value this client wrote last is the only one that keeps the
    // sign-in; any other was written by another client.
    const auto id = client.Listen(
        path, engine::db::TreeClient::ListenKind::Value,
        [this, &client, generation](const Snapshot& node) {
            {
                std::lock_guard lock(markerMutex_);
                if (generation != markerGeneration_ || node.ValueText() == marker_) return;
            }
            // Called after the lock's scope has closed, because CloseConnection takes the same
            // mutex.
            CloseConnection(client, generation);
        },
        [path](const DbStatus& s) { Failed(s, "listen " + path); },
        // A watch that can no longer hear another sign-in ends this one.
        [path](const DbStatus& s) { Failed(s, "listen " + path); });
    std::lock_guard lock(markerMutex_);
    // The generation may have moved on while Listen was registering. Whoever raised it could not
    // know this id, so the listener is removed here; storing it could overwrite the one of a newer
    // watch.
    if (generation == markerGeneration_)
        markerListener_ = id;
    else
        client.Unlisten(id);
}

void RealtimeDbProcessor::CloseConnection(engine::db::TreeClient& client,
                                          std::uint64_t generation) {
    {
        std::lock_guard lock(markerMutex_);
        // Checked again because the lock was released after the callback's own test. The increment
        // below makes a further call for the same marker return here, so one marker asks for one
        // disconnect.
        if (generation != markerGeneration_) return;
        ++markerGeneration_;  // ends this marker's watch
        // Zero means no listener is stored. If the marker changes before WatchMarker has stored
        // its id, WatchMarker sees the new generation and removes the listener itself.
        if (markerListener_) client.Unlisten(markerListener_);
        markerListener_ = 0;
    }
    RequestDisconnect("the account signed in on another client; this sign-in ends");
}

// Requests one record for each well-formed id and counts the requests; CheckListLoad compares that
// count with the records that have arrived.
void RealtimeDbProcessor::OnNameList(std::uint64_t generation, const Snapshot& names) {
    if (!load_ || load_->generation != generation) return;
    ListLoad& load = *load_;
    load.collecting = true;
    // The clock starts with the name list, so time spent on the marker write and the names does
    // not count.
    load.currtime = 0;
    for (const Snapshot& child : names.Children()) {
        if (child.key() == NRP::Reserved) continue;
        if (!IsGuidText(child.key())) {
            engine::Log::Error("Database: skipped a malformed character id in " +
                               AccountPath(UserAuthorization::CurrentGUID, NRP::AccProtector));
            continue;
        }
        // Counted after the skips: a skipped child brings no record, and counting it would keep
        // the load waiting until it timed out.
        ++load.expected;
        const std::string guid = child.key();
        const std::string name = ReadText(
            child, AccountPath(UserAuthorization::CurrentGUID, NRP::AccProtector) + "/" + guid);
        GetCharacterData(
            guid, [this, generation, guid, name](const std::string& look, const Texts& values,
                                                 const Texts& keys) {
                if (!load_ || load_->generation != generation) return;  // an earlier load's record
                AccountCharacterList& r = load_->records;
                // The five lists run in parallel, entry i of each describing one character, so
                // they must grow together. Records are appended as they arrive, which need not be
                // the order of the names.
                r.wrapperData.push_back(look);
                r.names.push_back(name);
                r.keys.push_back(guid);
                r.equiped.push_back(values);
                r.slotsEq.push_back(keys);
                load_->timeout = kNextRecordTimeout;
            });
    }
}

void RealtimeDbProcessor::Update() {
    CheckListLoad();
}

void RealtimeDbProcessor::CheckListLoad() {
    if (!load_ || !load_->collecting) return;
    ListLoad& load = *load_;
    load.currtime += engine::Time::deltaTime();
    // Tested before the timeout, so a last record that comes in late still completes the load. An
    // account without characters expects 0 and finishes here with empty lists.
    if (static_cast<std::int64_t>(load.records.keys.size()) == load.expected) {
        // Moved out of load_ before the callback runs, so that a callback starting another load
        // does not destroy the records and the function still in use.
        std::unique_ptr<ListLoad> finished = std::move(load_);
        finished->done(finished->records);
        return;
    }
    if (load.currtime <= load.timeout) return;
    if (load.restarts >= kMaxListRestarts) {
        // Dropped before the disconnect is requested, so the next Update finds no load and does
        // not ask again.
        load_.reset();
        RequestDisconnect("the character list did not load after " +
                          std::to_string(kMaxListRestarts) + " restarts");
        return;
    }
    // Counted before the new attempt, which keeps this ListLoad but takes a new generation, so
    // records still on their way from the timed-out attempt are ignored.
    ++load.restarts;
    engine::Log::Warning("Database: character list load timed out; restart " +
                         std::to_string(load.restarts));
    StartListLoad();
}

}  // namespace tharnvale
