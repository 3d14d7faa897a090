#include "engine/db/postgres_tree_backend.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>

#include "engine/db/change_log.h"
#include "engine/db/pg_query.h"
#include "engine/db/retry_backoff.h"
#include "engine/db/secret_hash.h"

namespace engine::db {
namespace {

using pg::Exec;
using pg::LastError;
using pg::Result;

constexpr const char* kChannel = "tharnvale_tree";
// pg_notify's payload must stay under 8000 bytes; the paths past this are summed up.
constexpr std::size_t kNotifyBytes = 7000;
// The advisory lock that makes setting up the schema one process's job at a time.
constexpr long long kSchemaLock = 0x7468617276;

constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS tharnvale_nodes (
    path  text COLLATE "C" PRIMARY KEY,
    value jsonb NOT NULL
);
CREATE TABLE IF NOT EXISTS tharnvale_credentials (
    id     text COLLATE "C" PRIMARY KEY,
    digest text NOT NULL
);
CREATE TABLE IF NOT EXISTS tharnvale_meta (
    key   text PRIMARY KEY,
    value text NOT NULL
);
)sql";

// What a write does, as functions of the database, so that a turn's writes (the locks, the
// replaced subtrees, the new leaves and the notification) cost one statement and one round
// trip: made one by one, their statements' parsing, planning and hand-offs took most of an
// update's time. Each function is one PL/pgSQL body (a call from one into another cost
// about as much as the writes themselves), so the pieces below are shared as text.
//
// The locks are taken in the order given.
constexpr const char* kLockSteps = R"sql(
    FOR i IN 1 .. coalesce(array_length(lock_keys, 1), 0) LOOP
        IF lock_exclusive[i] THEN
            PERFORM pg_advisory_xact_lock(hashtextextended(lock_keys[i], 0));
        ELSE
            PERFORM pg_advisory_xact_lock_shared(hashtextextended(lock_keys[i], 0));
        END IF;
    END LOOP;
)sql";

// Write i replaces the node at targets[i] (all of the tree when it is ""): its subtree
// goes, and unless it is a removal (removes[i]), the leaves above it
// (above[above_end[i-1]+1 : above_end[i]]) go and its new leaves
// (leaf_paths[leaf_end[i-1]+1 : leaf_end[i]], with their values) come.
//
// Writes of a turn may touch one another's nodes (a later one replacing what an earlier one
// wrote): then they are made one after another, three statements each, so that the later
// wins. When no write's node is at or under another's (`apart`, the usual turn: each writer
// its own records), they are made all at once in three statements whatever their number,
// and a leaf written again in place is an update of its row rather than a delete and an
// insert (a leaf under an object written again is still deleted and inserted).
constexpr const char* kWriteSteps = R"sql(
    IF apart THEN
        DELETE FROM tharnvale_nodes WHERE path = ANY (above || targets)
            AND path <> ALL (leaf_paths);
        DELETE FROM tharnvale_nodes n USING unnest(targets) AS t(p)
            WHERE n.path >= t.p || '/' AND n.path < t.p || '0';
        INSERT INTO tharnvale_nodes (path, value)
            SELECT p, v::jsonb FROM unnest(leaf_paths, leaf_values) AS t(p, v)
            ON CONFLICT (path) DO UPDATE SET value = EXCLUDED.value;
    ELSE
        FOR i IN 1 .. coalesce(array_length(targets, 1), 0) LOOP
            IF targets[i] = '' THEN
                DELETE FROM tharnvale_nodes;
            ELSE
                DELETE FROM tharnvale_nodes WHERE path = targets[i]
                    OR (path >= targets[i] || '/' AND path < targets[i] || '0');
            END IF;
            IF NOT removes[i] THEN
                IF above_end[i] >= above_from THEN
                    DELETE FROM tharnvale_nodes WHERE path = ANY (above[above_from : above_end[i]]);
                END IF;
                IF leaf_end[i] >= leaf_from THEN
                    INSERT INTO tharnvale_nodes (path, value)
                        SELECT p, v::jsonb FROM unnest(leaf_paths[leaf_from : leaf_end[i]],
                                                       leaf_values[leaf_from : leaf_end[i]]) AS t(p, v);
                END IF;
            END IF;
            above_from := above_end[i] + 1;
            leaf_from := leaf_end[i] + 1;
        END LOOP;
    END IF;
)sql";

constexpr const char* kWriteArguments =
    "apart bool, targets text[], removes bool[], above_end int[], above text[], leaf_end int[], "
    "leaf_paths text[], leaf_values text[]";
constexpr const char* kWriteLocals = "DECLARE above_from int := 1; leaf_from int := 1;";

// The tables, then the functions (made again at each start, so that a newer server's
// replace an older one's).
std::string SchemaSql() {
    // Every statement finds its rows by the primary key, a path or a range of paths; on a
    // small table the planner would rather read it all, several times slower.
    const std::string header = " RETURNS void LANGUAGE plpgsql SET enable_seqscan = off AS $f$ ";
    std::string sql = kTables;
    sql += "CREATE OR REPLACE FUNCTION tharnvale_lock(lock_keys text[], lock_exclusive bool[])" +
           header + "BEGIN " + kLockSteps + " END $f$;\n";
    sql += std::string("CREATE OR REPLACE FUNCTION tharnvale_write(") + kWriteArguments + ")" +
           header + kWriteLocals + " BEGIN " + kWriteSteps + " END $f$;\n";
    sql += std::string(
               "CREATE OR REPLACE FUNCTION tharnvale_update(lock_keys text[], "
               "lock_exclusive bool[], ") +
           kWriteArguments + ", channel text, note text)" + header + kWriteLocals + " BEGIN " +
           kLockSteps + kWriteSteps + " PERFORM pg_notify(channel, note); END $f$;\n";
    return sql;
}

// A leaf as jsonb text. An integral float is written with its ".0", so that jsonb keeps it
// a float rather than reading "1e+18" back as an integer.
std::string LeafJson(const nlohmann::json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) >= 1e15) {
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.1f", d);
            return buffer;
        }
    }
    return v.dump();
}

struct Lock {
    int level;
    std::string key;
    bool exclusive;
    bool operator<(const Lock& o) const { return std::tie(level, key) < std::tie(o.level, o.key); }
};

// What one transaction locks, merged and in the one order every writer keeps: for each
// path it writes, and for each path the access rules read to decide (another record's
// absent: or existed: node, a link). A read takes the same levels as a write of that path
// would, shared at the record's level, so that it waits for the writers of what it reads
// and they wait for it, while readers of one record do not wait for each other.
std::vector<Lock> LocksFor(const std::vector<Path>& writes, const std::set<Path>& reads = {}) {
    std::map<std::pair<int, std::string>, bool> wanted;
    auto want = [&](int level, std::string key, bool exclusive) {
        bool& slot = wanted[{level, std::move(key)}];
        slot = slot || exclusive;
    };
    auto lock = [&](const Path& p, bool write) {
        want(0, "", p.empty());
        if (p.empty()) return;
        want(1, p[0], p.size() == 1);
        if (p.size() >= 2) want(2, p[0] + "/" + p[1], write);
    };
    for (const Path& p : writes) lock(p, true);
    for (const Path& p : reads) lock(p, false);
    std::vector<Lock> locks;
    for (const auto& [at, exclusive] : wanted)
        locks.push_back({at.first, std::to_string(at.first) + ":" + at.second, exclusive});
    std::sort(locks.begin(), locks.end());
    return locks;
}

// Whether the locks held already give every one of `needed`.
bool Covers(const std::vector<Lock>& held, const std::vector<Lock>& needed) {
    for (const Lock& n : needed) {
        auto it = std::lower_bound(held.begin(), held.end(), n);
        if (it == held.end() || it->key != n.key || (n.exclusive && !it->exclusive)) return false;
    }
    return true;
}

struct SubtreeKeys {
    std::string exact, from, to;
    explicit SubtreeKeys(const Path& path)
        : exact(PathText(path)), from(exact + "/"), to(exact + "0") {}
    std::vector<std::string> params() const { return {exact, from, to}; }
};

struct Statement {
    const char* sql;
    std::vector<std::string> params;
};

// A text[] literal of `items`, each quoted (a key may hold quotes, backslashes, commas).
std::string ArrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : item) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// The locks' arguments of tharnvale_lock, in their order.
std::vector<std::string> LockParams(const std::vector<Lock>& locks) {
    std::vector<std::string> keys, exclusive;
    for (const Lock& lock : locks) {
        keys.push_back(lock.key);
        exclusive.push_back(lock.exclusive ? "t" : "f");
    }
    return {ArrayLiteral(keys), ArrayLiteral(exclusive)};
}

Statement LockStatement(const std::vector<Lock>& locks) {
    return {"SELECT tharnvale_lock($1::text[], $2::bool[])", LockParams(locks)};
}

// Whether no write's node is at or under another's, so that the order they are made in
// changes nothing. A write of the whole tree is never apart from anything.
bool Apart(const std::vector<const TreeWrite*>& writes) {
    std::set<Path> targets;
    for (const TreeWrite* write : writes) {
        if (write->path.empty() || !targets.insert(write->path).second) return false;
    }
    for (const Path& target : targets)
        for (std::size_t n = 1; n < target.size(); ++n)
            if (targets.count(Path(target.begin(), target.begin() + n))) return false;
    return true;
}

// The arguments of tharnvale_write for `writes`, in their order: what replaces the node at
// each write's path with its value (its old subtree and any leaf above it go, its new
// leaves come).
std::vector<std::string> WriteParams(const std::vector<const TreeWrite*>& writes) {
    std::vector<std::string> targets, removes, aboveEnd, above, leafEnd, paths, values;
    std::function<void(const Path&, const nlohmann::json&)> leaves = [&](const Path& at,
                                                                         const nlohmann::json& v) {
        if (!v.is_object()) {
            paths.push_back(PathText(at));
            values.push_back(LeafJson(v));
            return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            Path child = at;
            child.push_back(it.key());
            leaves(child, it.value());
        }
    };
    for (const TreeWrite* write : writes) {
        targets.push_back(PathText(write->path));
        removes.push_back(write->value.is_null() ? "t" : "f");
        if (!write->value.is_null()) {
            for (std::size_t n = 1; n < write->path.size(); ++n)
                above.push_back(PathText(Path(write->path.begin(), write->path.begin() + n)));
            leaves(write->path, write->value);
        }
        aboveEnd.push_back(std::to_string(above.size()));
        leafEnd.push_back(std::to_string(paths.size()));
    }
    // Quoted numbers and "t"/"f" are valid elements of int[] and bool[] literals too.
    return {Apart(writes) ? "t" : "f", ArrayLiteral(targets), ArrayLiteral(removes),
            ArrayLiteral(aboveEnd),    ArrayLiteral(above),   ArrayLiteral(leafEnd),
            ArrayLiteral(paths),       ArrayLiteral(values)};
}

Statement WriteStatement(const std::vector<const TreeWrite*>& writes) {
    return {
        "SELECT tharnvale_write($1::bool, $2::text[], $3::bool[], $4::int[], $5::text[], "
        "$6::int[], $7::text[], $8::text[])",
        WriteParams(writes)};
}

// The notification naming what one commit changed; pg_notify's payload must stay under
// 8000 bytes, so the paths past kNotifyBytes are summed up.
std::string NotifyNote(const std::vector<Path>& written) {
    std::string names;
    for (const Path& p : written) {
        const std::string text = PathText(p);
        if (names.size() + text.size() + 1 > kNotifyBytes) {
            names += "\n...";
            break;
        }
        if (!names.empty()) names += "\n";
        names += text;
    }
    return names;
}

Statement NotifyStatement(const std::vector<Path>& written) {
    return {"SELECT pg_notify($1, $2)", {kChannel, NotifyNote(written)}};
}

// One transaction's all: its locks, its writes in order and its notification, one
// statement.
Statement UpdateStatement(const std::vector<const TreeWrite*>& writes) {
    std::vector<Path> paths;
    for (const TreeWrite* write : writes) paths.push_back(write->path);
    std::vector<std::string> params = LockParams(LocksFor(paths));
    for (std::string& p : WriteParams(writes)) params.push_back(std::move(p));
    params.push_back(kChannel);
    params.push_back(NotifyNote(paths));
    return {
        "SELECT tharnvale_update($1::text[], $2::bool[], $3::bool, $4::text[], $5::bool[], "
        "$6::int[], $7::text[], $8::int[], $9::text[], $10::text[], $11, $12)",
        std::move(params)};
}

// Stores made before kept the old bare SHA-256 digest as 64 hexadecimal digits in the text
// column; the shared check knows it as its 32 bytes. A verifier is never 64 hex digits.
std::string StoredForm(const std::string& stored) {
    auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (stored.size() != 64) return stored;
    std::string bytes;
    for (std::size_t i = 0; i < stored.size(); i += 2) {
        const int high = nibble(stored[i]), low = nibble(stored[i + 1]);
        if (high < 0 || low < 0) return stored;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// The paths of a commit's writes.
template <class Writes>
std::vector<Path> PathsOf(const Writes& writes) {
    std::vector<Path> paths;
    for (const auto& write : writes) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(write)>>)
            paths.push_back(write->path);
        else
            paths.push_back(write.path);
    }
    return paths;
}

// The paths a notification names (NotifyNote); nullopt when it was summed up or names
// something that is no path.
std::optional<std::vector<Path>> NotedPaths(std::string_view note) {
    std::vector<Path> paths;
    std::size_t at = 0;
    while (at <= note.size()) {
        std::size_t end = note.find('\n', at);
        if (end == std::string_view::npos) end = note.size();
        const std::string_view line = note.substr(at, end - at);
        if (line == "...") return std::nullopt;
        std::optional<Path> path = ParsePath(line);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
        at = end + 1;
    }
    return paths;
}

}  // namespace

struct PostgresTreeBackend::Impl {
    std::mutex mutex;  // one call at a time on the connection
    PGconn* db = nullptr;
    PGconn* listen = nullptr;
    std::string conninfo;
    AccessRules rules;
    std::map<SessionId, SessionIdentity> sessions;
    SessionId nextSession = 1;
    ChangeLog changes;      // this process's commits and those it heard of
    bool listening = true;  // `listen` holds its LISTEN
    // Reconnecting blocks the server's only thread: a database that stays away is asked again
    // only now and then.
    RetryBackoff relisten{std::chrono::milliseconds(50), std::chrono::seconds(5)};
    FeedLosses losses;

    explicit Impl(AccessRules r) : rules(std::move(r)) {}
    ~Impl() {
        if (db) PQfinish(db);
        if (listen) PQfinish(listen);
        for (PGconn* lane : lanes) PQfinish(lane);
    }

    // The connections a turn's updates are made on, one turn each at a time, beside `db`
    // (reads, transactions, proofs and updates whose rules read the tree): while one turn's
    // commit is under way the next goes out on another, and the advisory locks still make
    // two turns on one record wait for each other in the database.
    std::mutex lanesMutex;
    std::condition_variable laneFree;
    std::vector<PGconn*> lanes, freeLanes;  // under lanesMutex
    std::set<int> ownPids;                  // under `mutex`: the backends of db and the lanes

    PGconn* TakeLane() {
        std::unique_lock lock(lanesMutex);
        laneFree.wait(lock, [&] { return !freeLanes.empty(); });
        PGconn* lane = freeLanes.back();
        freeLanes.pop_back();
        return lane;
    }
    void ReturnLane(PGconn* lane) {
        {
            std::lock_guard lock(lanesMutex);
            freeLanes.push_back(lane);
        }
        laneFree.notify_one();
    }
    // Under `mutex`, after a connection may have been made again.
    void NotePids() {
        ownPids.clear();
        ownPids.insert(PQbackendPID(db));
        std::lock_guard lock(lanesMutex);
        for (PGconn* lane : lanes) ownPids.insert(PQbackendPID(lane));
    }

    DbStatus Failure(PGconn* conn, const std::string& what) {
        return DbStatus::Fail(DbError::Storage, what + ": " + LastError(conn));
    }
    DbStatus Failure(const std::string& what) { return Failure(db, what); }

    // A connection that broke is made again before the next call; what was under way on it
    // ended with Storage.
    bool Ready(PGconn* conn, DbStatus* status) {
        if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
        if (PQstatus(conn) == CONNECTION_OK) return true;
        *status = Failure(conn, "PostgreSQL connection");
        return false;
    }
    bool Ready(DbStatus* status) { return Ready(db, status); }

    bool Run(const char* sql, const std::vector<std::string>& params, DbStatus* status,
             const std::string& what) {
        if (Exec(db, sql, params).ok()) return true;
        *status = Failure(what);
        return false;
    }
    void Rollback() { Exec(db, "ROLLBACK"); }

    bool TakeLocks(const std::vector<Lock>& locks, DbStatus* status) {
        const Statement lock = LockStatement(locks);
        return Run(lock.sql, lock.params, status, "lock");
    }

    // Begins a write of `writing` and decides it with `check`, holding the locks of what it
    // writes and of every node `check` reads through its view, so that what the rules saw
    // still holds at the commit. The nodes it reads are known only once it ran, so it runs
    // first unlocked to learn them, then again under their locks; when that run reads
    // something more (the tree moved in between), it all begins again with those locks
    // too. False with *status on a storage failure; else the transaction stays open and
    // *decision is check's answer under the locks.
    // Whether `who` may make every write of the update, as the rules decide over `view`.
    DbStatus Decide(const SessionIdentity& who, const TreeView& view,
                    const std::vector<TreeWrite>& writes) const {
        for (const TreeWrite& write : writes)
            if (!rules.CanWrite(who, view, write, writes))
                return DbStatus::Fail(DbError::Denied, "write " + PathText(write.path));
        return DbStatus::Ok();
    }
    // An update decided and made in its own transaction, under the locks of what it writes
    // and of what its rules read.
    DbStatus UpdateLocked(const SessionIdentity& who, const std::vector<TreeWrite>& writes);

    // Sends every group of statements in one pipeline, each group one implicit transaction
    // (ended by its sync point, so a failure undoes that group alone); answers each group's
    // outcome, a failure naming `what` of its group.
    std::vector<DbStatus> Pipelined(PGconn* conn, const std::vector<std::vector<Statement>>& groups,
                                    const std::vector<std::string>& what) {
        std::vector<DbStatus> out(groups.size());
        if (groups.empty()) return out;
        DbStatus ready;
        if (!Ready(conn, &ready)) return std::vector<DbStatus>(groups.size(), ready);
        if (PQenterPipelineMode(conn) != 1)
            return std::vector<DbStatus>(groups.size(), Failure(conn, "pipeline"));
        bool sent = true;
        for (const std::vector<Statement>& group : groups) {
            for (const Statement& st : group) {
                std::vector<const char*> values;
                for (const std::string& v : st.params) values.push_back(v.c_str());
                sent = sent && PQsendQueryParams(conn, st.sql, static_cast<int>(values.size()),
                                                 nullptr, values.data(), nullptr, nullptr, 0) == 1;
            }
            sent = sent && PQpipelineSync(conn) == 1;
        }
        sent = sent && PQflush(conn) == 0;
        bool broken = !sent;
        for (std::size_t k = 0; k < groups.size(); ++k) {
            for (std::size_t n = 0; n < groups[k].size() && !broken; ++n) {
                PGresult* r = PQgetResult(conn);
                if (!r) {
                    broken = true;
                    break;
                }
                const ExecStatusType st = PQresultStatus(r);
                if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && out[k].ok()) {
                    std::string e = PQresultErrorMessage(r);
                    if (const std::size_t nl = e.find('\n'); nl != std::string::npos) e.resize(nl);
                    out[k] = DbStatus::Fail(DbError::Storage,
                                            what[k] + ": " + (e.empty() ? "not committed" : e));
                }
                PQclear(r);
                while (PGresult* more = PQgetResult(conn)) PQclear(more);  // to the query's end
            }
            if (!broken) {
                PGresult* sync = PQgetResult(conn);
                broken = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
                PQclear(sync);
            }
            if (broken) out[k] = Failure(conn, what[k]);
        }
        // A connection out of step is made again rather than trusted.
        if (broken || PQexitPipelineMode(conn) != 1) PQreset(conn);
        return out;
    }

    bool BeginDecided(const std::vector<Path>& writing,
                      const std::function<DbStatus(const TreeView&)>& check, DbStatus* decision,
                      DbStatus* status);

    bool Commit(DbStatus* status, const std::vector<Path>& written) {
        const Statement notify = NotifyStatement(written);
        if (!Run(notify.sql, notify.params, status, "notify") ||
            !Run("COMMIT", {}, status, "commit")) {
            Rollback();
            return false;
        }
        changes.Record(written);
        return true;
    }

    nlohmann::json ReadNode(const Path& path, DbStatus* status) {
        const SubtreeKeys keys(path);
        Result r = path.empty()
                       ? Exec(db, "SELECT path, value::text FROM tharnvale_nodes")
                       : Exec(db,
                              "SELECT path, value::text FROM tharnvale_nodes WHERE path = $1 OR "
                              "(path >= $2 AND path < $3)",
                              keys.params());
        if (!r.ok()) {
            *status = Failure("read " + PathText(path));
            return nullptr;
        }
        nlohmann::json node;
        for (int i = 0; i < r.rows(); ++i) {
            const std::optional<Path> full = ParsePath(r.text(i, 0));
            nlohmann::json leaf = nlohmann::json::parse(r.text(i, 1), nullptr, false);
            if (!full || leaf.is_discarded()) continue;
            nlohmann::json* at = &node;
            for (std::size_t k = path.size(); k < full->size(); ++k) {
                if (!at->is_object()) *at = nlohmann::json::object();
                at = &(*at)[(*full)[k]];
            }
            *at = std::move(leaf);
        }
        return node;
    }

    bool WriteNodes(const std::vector<TreeWrite>& writes, DbStatus* status) {
        if (writes.empty()) return true;
        std::vector<const TreeWrite*> each;
        for (const TreeWrite& write : writes) each.push_back(&write);
        const Statement statement = WriteStatement(each);
        return Run(statement.sql, statement.params, status,
                   "write " + PathText(writes.front().path));
    }

    // The verifier (or old digest) stored for "identity/id"; nullopt when none (or *status
    // on failure).
    std::optional<std::string> StoredVerifier(const std::string& key, DbStatus* status) {
        if (!Ready(status)) return std::nullopt;
        Result r = Exec(db, "SELECT digest FROM tharnvale_credentials WHERE id = $1", {key});
        if (!r.ok()) {
            *status = Failure("credentials");
            return std::nullopt;
        }
        if (r.rows() == 0) return std::nullopt;
        return r.text(0, 0);
    }

    // Under `mutex`: what the listening connection heard, into `changes`.
    void HearChanges();

    const SessionIdentity* Identity(SessionId session) const {
        auto it = sessions.find(session);
        return it == sessions.end() ? nullptr : &it->second;
    }
};

namespace {

// The tree before the current write, read inside the write's transaction; it notes each
// node it is asked about when given a set to note them in.
class View final : public TreeView {
public:
    explicit View(PGconn* db, std::set<Path>* read = nullptr) : db_(db), read_(read) {}
    bool Exists(const Path& path) const override {
        if (read_) read_->insert(path);
        if (path.empty()) return Exec(db_, "SELECT 1 FROM tharnvale_nodes LIMIT 1").rows() > 0;
        return Exec(db_,
                    "SELECT 1 FROM tharnvale_nodes WHERE path = $1 OR (path >= $2 AND path < $3) "
                    "LIMIT 1",
                    SubtreeKeys(path).params())
                   .rows() > 0;
    }
    std::optional<std::string> LeafText(const Path& path) const override {
        if (read_) read_->insert(path);
        Result r =
            Exec(db_, "SELECT value::text FROM tharnvale_nodes WHERE path = $1", {PathText(path)});
        if (!r.ok() || r.rows() == 0) return std::nullopt;
        const nlohmann::json v = nlohmann::json::parse(r.text(0, 0), nullptr, false);
        if (v.is_discarded()) return std::nullopt;
        return v.is_string() ? v.get<std::string>() : v.dump();
    }

private:
    PGconn* db_;
    std::set<Path>* read_;
};

// The server the connection string names, for messages: never its password.
std::string ServerName(PGconn* db) {
    const char* host = PQhost(db);
    const char* port = PQport(db);
    const char* name = PQdb(db);
    return std::string("PostgreSQL ") + (host ? host : "?") + ":" + (port ? port : "?") + "/" +
           (name ? name : "?");
}

}  // namespace

bool PostgresTreeBackend::Impl::BeginDecided(const std::vector<Path>& writing,
                                             const std::function<DbStatus(const TreeView&)>& check,
                                             DbStatus* decision, DbStatus* status) {
    constexpr int kAttempts = 4;
    if (!Ready(status) || !Run("BEGIN", {}, status, "begin")) return false;
    std::set<Path> reads;
    check(View(db, &reads));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::vector<Lock> held = LocksFor(writing, reads);
        if (!TakeLocks(held, status)) {
            Rollback();
            return false;
        }
        std::set<Path> readNow;
        *decision = check(View(db, &readNow));
        if (Covers(held, LocksFor(writing, readNow))) return true;
        Rollback();
        reads.insert(readNow.begin(), readNow.end());
        if (!Run("BEGIN", {}, status, "begin")) return false;
    }
    Rollback();
    *status = DbStatus::Fail(DbError::Storage, "what the rules read kept changing");
    return false;
}

PostgresTreeBackend::PostgresTreeBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PostgresTreeBackend::~PostgresTreeBackend() = default;

std::unique_ptr<PostgresTreeBackend> PostgresTreeBackend::Open(const std::string& conninfo,
                                                               AccessRules rules,
                                                               const nlohmann::json& seed,
                                                               std::string* error,
                                                               std::size_t updateLanes) {
    auto impl = std::make_unique<Impl>(std::move(rules));
    impl->conninfo = conninfo;
    auto fail = [&](PGconn* conn, const std::string& what) -> std::unique_ptr<PostgresTreeBackend> {
        if (error) *error = "cannot " + what + " " + ServerName(conn) + ": " + LastError(conn);
        return nullptr;
    };
    impl->db = PQconnectdb(conninfo.c_str());
    if (PQstatus(impl->db) != CONNECTION_OK) return fail(impl->db, "connect to");
    impl->listen = PQconnectdb(conninfo.c_str());
    if (PQstatus(impl->listen) != CONNECTION_OK) return fail(impl->listen, "connect to");
    PGconn* db = impl->db;
    Exec(db, "SET client_min_messages = warning");
    if (!Exec(db, "BEGIN").ok()) return fail(db, "begin on");
    if (!Exec(db, "SELECT pg_advisory_xact_lock($1::bigint)", {std::to_string(kSchemaLock)}).ok() ||
        !Result(PQexec(db, SchemaSql().c_str())).ok())
        return fail(db, "set up the tables on");
    Result seeded = Exec(db,
                         "INSERT INTO tharnvale_meta (key, value) VALUES ('seeded', '1') ON "
                         "CONFLICT DO NOTHING RETURNING key");
    if (!seeded.ok()) return fail(db, "set up the tables on");
    if (seeded.rows() == 1 && seed.is_object()) {
        DbStatus status;
        for (auto it = seed.begin(); it != seed.end(); ++it)
            if (IsValidKey(it.key()) && !impl->WriteNodes({{{it.key()}, it.value()}}, &status))
                return fail(db, "seed");
    }
    if (!Exec(db, "COMMIT").ok()) return fail(db, "set up the tables on");
    if (!Exec(impl->listen, "LISTEN tharnvale_tree").ok()) return fail(impl->listen, "listen on");
    for (std::size_t n = 0; n < std::max<std::size_t>(updateLanes, 1); ++n) {
        PGconn* lane = PQconnectdb(conninfo.c_str());
        impl->lanes.push_back(lane);
        if (PQstatus(lane) != CONNECTION_OK) return fail(lane, "connect to");
        Exec(lane, "SET client_min_messages = warning");
    }
    impl->freeLanes = impl->lanes;
    impl->NotePids();
    return std::make_unique<PostgresTreeBackend>(std::move(impl));
}

SessionId PostgresTreeBackend::OpenSession() {
    std::lock_guard lock(impl_->mutex);
    const SessionId id = impl_->nextSession++;
    impl_->sessions[id];
    return id;
}

void PostgresTreeBackend::CloseSession(SessionId session) {
    std::lock_guard lock(impl_->mutex);
    impl_->sessions.erase(session);
}

// The verifier takes a tenth of a second or more to make or test; it is done without the
// connection's lock, so this process's other sessions are not held up. The row is then
// written only if it is still what was tested: when another server claimed or upgraded the
// id in between, its verifier decides.
DbStatus PostgresTreeBackend::Prove(SessionId session, const Credential& credential) {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        if (!s.sessions.count(session)) return DbStatus::Fail(DbError::Offline, "no such session");
    }
    if (DbStatus shape = CheckCredential(credential, s.rules.KnowsIdentity(credential.identity));
        !shape.ok())
        return shape;
    const std::string key = credential.identity + "/" + credential.id;
    const DbStatus claimed = ClaimedByAnother(credential);
    DbStatus status;
    std::optional<std::string> stored;
    {
        std::lock_guard lock(s.mutex);
        stored = s.StoredVerifier(key, &status);
        if (!status.ok()) return status;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<std::string> replacement;
        if (stored) {
            const VerifierMatch match = CheckVerifier(StoredForm(*stored), credential.secret);
            if (match == VerifierMatch::No) return claimed;
            if (match == VerifierMatch::YesButOld) replacement = MakeVerifier(credential.secret);
        } else {
            replacement = MakeVerifier(credential.secret);
        }
        std::lock_guard lock(s.mutex);
        if (replacement) {
            if (!s.Ready(&status)) return status;
            // Either statement writes nothing when the row is no longer what was tested.
            Result written =
                stored ? Exec(s.db,
                              "UPDATE tharnvale_credentials SET digest = $2 WHERE id = $1 AND "
                              "digest = $3 RETURNING id",
                              {key, *replacement, *stored})
                       : Exec(s.db,
                              "INSERT INTO tharnvale_credentials (id, digest) VALUES ($1, $2) ON "
                              "CONFLICT DO NOTHING RETURNING id",
                              {key, *replacement});
            if (!written.ok()) return s.Failure("claim");
            if (written.rows() != 1) {
                stored = s.StoredVerifier(key, &status);
                if (!status.ok()) return status;
                if (!stored) return s.Failure("claim");
                continue;
            }
        }
        auto who = s.sessions.find(session);
        if (who == s.sessions.end()) return DbStatus::Fail(DbError::Offline, "no such session");
        if (credential.identity == kAccountIdentity)
            who->second.accounts.insert(credential.id);
        else
            who->second.proven.insert({credential.identity, credential.id});
        return DbStatus::Ok();
    }
    return DbStatus::Fail(DbError::Storage, "the claim of " + key + " kept changing");
}

ReadResult PostgresTreeBackend::Get(SessionId session, const Path& path) {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    const SessionIdentity* who = s.Identity(session);
    if (!who) return {DbStatus::Fail(DbError::Offline, "no such session"), nullptr};
    ReadResult result;
    // One snapshot, so that the rules and the value see the same commit.
    if (!s.Ready(&result.status) ||
        !s.Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, &result.status, "begin"))
        return result;
    View view(s.db);
    if (!s.rules.CanRead(*who, view, path)) {
        s.Rollback();
        return {DbStatus::Fail(DbError::Denied, "read " + PathText(path)), nullptr};
    }
    result.value = s.ReadNode(path, &result.status);
    s.Rollback();
    if (!result.status.ok()) result.value = nullptr;
    return result;
}

DbStatus PostgresTreeBackend::Update(SessionId session, const std::vector<TreeWrite>& writes) {
    return UpdateEach({{session, writes}}).front();
}

DbStatus PostgresTreeBackend::Impl::UpdateLocked(const SessionIdentity& who,
                                                 const std::vector<TreeWrite>& writes) {
    std::vector<Path> paths;
    for (const TreeWrite& w : writes) paths.push_back(w.path);
    DbStatus status, decision;
    if (!BeginDecided(
            paths, [&](const TreeView& view) { return Decide(who, view, writes); }, &decision,
            &status))
        return status;
    if (!decision.ok()) {
        Rollback();
        return decision;
    }
    if (!WriteNodes(writes, &status)) {
        Rollback();
        return status;
    }
    Commit(&status, paths);
    return status;
}

std::vector<DbStatus> PostgresTreeBackend::UpdateEach(const std::vector<SessionUpdate>& updates) {
    Impl& s = *impl_;
    std::vector<DbStatus> out(updates.size());
    std::vector<std::size_t> piped, oneByOne;
    std::vector<std::vector<Statement>> groups;
    std::vector<std::string> names;
    std::vector<const TreeWrite*> together;
    {
        std::lock_guard lock(s.mutex);
        for (std::size_t i = 0; i < updates.size(); ++i) {
            const std::vector<TreeWrite>& writes = updates[i].writes;
            if (out[i] = CheckUpdate(writes); !out[i].ok()) continue;
            const SessionIdentity* who = s.Identity(updates[i].session);
            if (!who) {
                out[i] = DbStatus::Fail(DbError::Offline, "no such session");
                continue;
            }
            // Rules that read nothing of the tree decide the same whenever they run.
            std::set<Path> reads;
            const DbStatus decision = s.Decide(*who, View(s.db, &reads), writes);
            if (!reads.empty()) {
                oneByOne.push_back(i);
                continue;
            }
            if (!decision.ok()) {
                out[i] = decision;
                continue;
            }
            std::vector<const TreeWrite*> mine;
            for (const TreeWrite& w : writes) mine.push_back(&w);
            together.insert(together.end(), mine.begin(), mine.end());
            groups.push_back({UpdateStatement(mine)});
            names.push_back("write " + PathText(writes.front().path));
            piped.push_back(i);
        }
    }
    if (!piped.empty()) {
        // On a lane of its own and without the store's lock, so that another turn, and this
        // process's reads, go on while this one's commit is under way.
        PGconn* lane = s.TakeLane();
        const int pid = PQbackendPID(lane);
        std::vector<std::optional<std::vector<Path>>> commits;  // each commit's paths
        // First all in one transaction, which PostgreSQL commits (and notifies) once: its
        // notifying commits are made one at a time across the database, so fewer is faster.
        // Each update is still all or none; if the whole fails, each is made alone to find
        // out which.
        if (piped.size() > 1 &&
            s.Pipelined(lane, {{UpdateStatement(together)}}, {"write"}).front().ok()) {
            for (std::size_t i : piped) out[i] = DbStatus::Ok();
            commits.push_back(PathsOf(together));
            groups.clear();
            piped.clear();
        }
        const std::vector<DbStatus> committed = s.Pipelined(lane, groups, names);
        for (std::size_t k = 0; k < piped.size(); ++k) {
            out[piped[k]] = committed[k];
            if (committed[k].ok()) commits.push_back(PathsOf(updates[piped[k]].writes));
        }
        const bool remade = PQbackendPID(lane) != pid;
        s.ReturnLane(lane);
        std::lock_guard lock(s.mutex);
        for (std::optional<std::vector<Path>>& paths : commits) s.changes.Record(std::move(paths));
        if (remade) s.NotePids();
    }
    if (!oneByOne.empty()) {
        std::lock_guard lock(s.mutex);
        for (std::size_t i : oneByOne) {
            const SessionIdentity* who = s.Identity(updates[i].session);
            out[i] = who ? s.UpdateLocked(*who, updates[i].writes)
                         : DbStatus::Fail(DbError::Offline, "no such session");
        }
    }
    return out;
}

std::size_t PostgresTreeBackend::UpdateLanes() {
    std::lock_guard lock(impl_->lanesMutex);
    return impl_->lanes.size();
}

ReadResult PostgresTreeBackend::Transaction(SessionId session, const Path& path,
                                            const TransactionFunction& change) {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    const SessionIdentity* who = s.Identity(session);
    if (!who) return {DbStatus::Fail(DbError::Offline, "no such session"), nullptr};
    ReadResult result;
    std::vector<TreeWrite> writes;
    // The node is read and `change` called on each run of the check, the last under the
    // locks; its answer then is the one written.
    auto check = [&](const TreeView& view) {
        writes.clear();
        if (!s.rules.CanRead(*who, view, path))
            return DbStatus::Fail(DbError::Denied, "read " + PathText(path));
        DbStatus read;
        const nlohmann::json current = s.ReadNode(path, &read);
        if (!read.ok()) return read;
        std::optional<nlohmann::json> next = change(current);
        if (!next) return DbStatus::Fail(DbError::Aborted, "transaction at " + PathText(path));
        writes.push_back({path, std::move(*next)});
        if (DbStatus shape = CheckUpdate(writes); !shape.ok()) return shape;
        if (!s.rules.CanWrite(*who, view, writes[0], writes))
            return DbStatus::Fail(DbError::Denied, "write " + PathText(path));
        return DbStatus::Ok();
    };
    DbStatus decision;
    if (!s.BeginDecided({path}, check, &decision, &result.status)) return result;
    if (!decision.ok()) {
        s.Rollback();
        return {decision, nullptr};
    }
    if (!s.WriteNodes(writes, &result.status)) {
        s.Rollback();
        return result;
    }
    if (!s.Commit(&result.status, {path})) return result;
    result.value = s.ReadNode(path, &result.status);
    return result;
}

std::uint64_t PostgresTreeBackend::ChangeCount() {
    std::lock_guard lock(impl_->mutex);
    impl_->HearChanges();
    return impl_->changes.count();
}

ITreeBackend::Changes PostgresTreeBackend::ChangesSince(std::uint64_t since) {
    std::lock_guard lock(impl_->mutex);
    impl_->HearChanges();
    return {impl_->changes.count(), impl_->changes.Since(since)};
}

void PostgresTreeBackend::Impl::HearChanges() {
    Impl& s = *this;
    if (s.listening && (!PQconsumeInput(s.listen) || PQstatus(s.listen) != CONNECTION_OK)) {
        // Commits made while it is down are never told: the listeners attached until now
        // end with this, and those attached later hear what is committed once it is back.
        s.listening = false;
        ++s.losses.count;
        s.losses.why =
            DbStatus::Fail(DbError::Storage, "the change feed from " + ServerName(s.listen) +
                                                 " was lost: " + LastError(s.listen));
    }
    if (!s.listening) {
        const auto now = RetryBackoff::Clock::now();
        if (!s.relisten.Due(now)) return;
        PQreset(s.listen);
        if (PQstatus(s.listen) != CONNECTION_OK || !Exec(s.listen, "LISTEN tharnvale_tree").ok()) {
            s.relisten.Failed(now);
            return;
        }
        s.relisten.Succeeded();
        s.listening = true;
        s.changes.Record(std::nullopt);
    }
    // This process's own commits moved the count when they were made; hearing them again
    // would tell every client of each commit twice.
    if (!s.ownPids.count(PQbackendPID(s.db))) s.NotePids();  // `db` was made again
    while (PGnotify* n = PQnotifies(s.listen)) {
        if (!s.ownPids.count(n->be_pid)) s.changes.Record(NotedPaths(n->extra));
        PQfreemem(n);
    }
}

ITreeBackend::FeedLosses PostgresTreeBackend::ChangeFeedLosses() {
    std::lock_guard lock(impl_->mutex);
    return impl_->losses;
}

}  // namespace engine::db
