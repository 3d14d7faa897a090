/*
 * Keeps a JSON tree in SQLite, one row per leaf, and serves it to sessions under access rules.
 * Open prepares the file, and all sessions then share one connection, its compiled statements and
 * mutex_. Get, Update and Transaction take the lock, begin a transaction, ask the rules through a
 * View, call ReadNode or WriteNode, and end in Commit or Rollback. Prove adds to a session the
 * identities that the rules later look at. The helpers between them take no lock, so their callers
 * must hold mutex_.
 */
#include "engine/db/sqlite_tree_backend.h"

#include <sqlite3.h>

#include <functional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/db/secret_hash.h"

namespace engine::db {
namespace {

namespace fs = std::filesystem;

// Kept in the file's user_version, which SQLite reports as 0 for a fresh file, so 0 cannot serve
// as a real format.
constexpr int kFormatVersion = 1;
// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// These numbers are stored in nodes.kind, so they are part of the file format and must stay within
// the range the schema's CHECK allows.
enum LeafKind { kText = 1, kInteger = 2, kFloat = 3, kBool = 4 };

// The value column has no declared type, so SQLite stores what is bound without converting it, and
// kind tells how to read it back. With the path as the table's own key, the rows under a node lie
// next to each other.
constexpr const char* kSchema = R"sql(
CREATE TABLE nodes (
    path  BLOB PRIMARY KEY NOT NULL,
    kind  INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 4),
    value NOT NULL
) WITHOUT ROWID;
CREATE TABLE credentials (
    id     BLOB PRIMARY KEY NOT NULL,
    digest BLOB NOT NULL
) WITHOUT ROWID;
)sql";

// Rows of the node at a path and of everything under it: the path itself, and the paths
// from "<path>/" up to "<path>0" ('0' follows '/'), which are exactly those beginning
// with "<path>/" because no key holds a '/'.
constexpr const char* kSelectSubtree =
    "SELECT path, kind, value FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kSelectAll = "SELECT path, kind, value FROM nodes";
constexpr const char* kExistsSubtree =
    "SELECT 1 FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1";
constexpr const char* kSelectLeaf = "SELECT kind, value FROM nodes WHERE path = ?1";
constexpr const char* kDeleteSubtree =
    "DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kDeleteAll = "DELETE FROM nodes";
constexpr const char* kDeleteLeaf = "DELETE FROM nodes WHERE path = ?1";
constexpr const char* kInsertLeaf = "INSERT INTO nodes (path, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectCredential = "SELECT digest FROM credentials WHERE id = ?1";
constexpr const char* kInsertCredential = "INSERT INTO credentials (id, digest) VALUES (?1, ?2)";
constexpr const char* kUpdateCredential = "UPDATE credentials SET digest = ?2 WHERE id = ?1";

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// For the path a/b the keys are "a/b", "a/b/" and "a/b0". The row "a/b/c" falls in the range,
// while "a/bc" sorts after its end and "a/b-x" before its start.
struct SubtreeKeys {
    // The order matters: members are initialised as declared, and the other two are built from
    // exact.
    std::string exact, from, to;
    explicit SubtreeKeys(const Path& path)
        : exact(PathText(path)), from(exact + "/"), to(exact + "0") {}
    // Stops at the first bind that fails and returns its code. The statement refers to these
    // strings, so this object must live until the stepping is over.
    int Bind(sqlite3_stmt* s) const {
        int rc = sqlite::BindBytes(s, 1, exact);
        if (rc == SQLITE_OK) rc = sqlite::BindBytes(s, 2, from);
        if (rc == SQLITE_OK) rc = sqlite::BindBytes(s, 3, to);
        return rc;
    }
};

// Expects the value in the column right after the kind. Text is the default case, so a kind
// without a case of its own is read as bytes.
nlohmann::json LeafValue(sqlite3_stmt* s, int kindColumn) {
    switch (sqlite3_column_int(s, kindColumn)) {
        case kInteger:
            return sqlite3_column_int64(s, kindColumn + 1);
        case kFloat:
            return sqlite3_column_double(s, kindColumn + 1);
        case kBool:
            return sqlite3_column_int(s, kindColumn + 1) != 0;
        default:
            return sqlite::ColumnBytes(s, kindColumn + 1);
    }
}

bool IsUnreadable(int code) {
    // Extended codes carry detail above the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff
    // gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The first free "<file>.unreadable", "<file>.unreadable-2", ...
fs::path AsideName(const fs::path& file) {
    fs::path aside = file.string() + ".unreadable";
    // Counting starts at 2 because the plain name is the first; a copy set aside earlier is not
    // overwritten.
    for (int n = 2; fs::exists(aside); ++n)
        aside = file.string() + ".unreadable-" + std::to_string(n);
    return aside;
}

// Returns the first column of the first row. Zero can be a real answer, so callers must look at
// *ok to tell it from a failure.
int PragmaInt(sqlite3* db, const char* sql, bool* ok) {
    sqlite3_stmt* raw = nullptr;
    *ok = false;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return 0;
    sqlite::Statement s(raw);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return 0;
    *ok = true;
    return sqlite3_column_int(s.get(), 0);
}

// Why a SQLite file is not one of this game's stores; empty when it is one, or is empty.
std::string ForeignStore(sqlite3* db) {
    bool ok = false;
    const int objects = PragmaInt(db, "SELECT count(*) FROM sqlite_master", &ok);
    if (!ok) return "its schema cannot be read: " + sqlite::LastError(db);
    // A file without any schema objects counts as fresh, and OpenStore will fill it.
    if (objects == 0) return "";
    const int id = PragmaInt(db, "PRAGMA application_id", &ok);
    // Each query runs only if the one before it succeeded, so the single test of ok below covers
    // all three.
    const int version = ok ? PragmaInt(db, "PRAGMA user_version", &ok) : 0;
    const int tables =
        ok ? PragmaInt(db,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('nodes', 'credentials')",
                       &ok)
           : 0;
    if (!ok) return "its schema cannot be read: " + sqlite::LastError(db);
    if (id == SqliteTreeBackend::kApplicationId) return "";
    // A store that has no application id yet is known by its format and its two tables; OpenStore
    // stamps it afterwards.
    if (id == 0 && version == kFormatVersion && tables == 2) return "";
    return "another program's SQLite file (application id " + std::to_string(id) + ", format " +
           std::to_string(version) + "), not a Tharnvale store; left untouched";
}

std::string NotARegularFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A missing file passes because Open creates it, and a failed status call passes so that the
    // SQLite open can report the reason.
    if (ec || !fs::exists(status) || fs::is_regular_file(status)) return "";
    return "not a regular file; left untouched";
}

// Opens the file as a tree store. `unreadable` is set when the file exists but is not a
// database or is damaged, as opposed to a failure to open at all.
sqlite::Connection OpenStore(const fs::path& file, const nlohmann::json& seed, bool* unreadable,
                             std::string* error) {
    *unreadable = false;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails, so it gets its owner before rc is
    // tested; the error text is read from it too.
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK) {
        *error = sqlite::LastError(raw);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Called in the return statement, while the failing statement is still alive, so the message
    // and code read here belong to that step.
    auto failed = [&](const std::string& what) {
        *error = what + ": " + sqlite::LastError(raw);
        *unreadable = IsUnreadable(sqlite3_extended_errcode(raw));
        return nullptr;
    };
    // The first read of the file; nothing has written to it yet.
    {
        sqlite::Statement check = sqlite::Prepare(raw, "PRAGMA quick_check", error);
        // SQLite opens files lazily, so a file that is not a database can first show itself here,
        // when the statement is compiled.
        if (!check) {
            *unreadable = IsUnreadable(sqlite3_extended_errcode(raw));
            return nullptr;
        }
        const int step = sqlite3_step(check.get());
        if (step != SQLITE_ROW) return failed("integrity check");
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        // A sound file yields the single row "ok"; otherwise the rows describe damage, and the
        // first of them goes into the error.
        if (!verdict || std::string_view(verdict) != "ok") {
            *error = std::string("damaged: ") + (verdict ? verdict : "?");
            *unreadable = true;
            return nullptr;
        }
    }
    // Before anything writes: another program's file is refused as it stands.
    if (std::string foreign = ForeignStore(raw); !foreign.empty()) {
        *error = std::move(foreign);
        // unreadable stays false here, so Open reports the refusal and does not move the file
        // aside.
        return nullptr;
    }
    // WAL mode is recorded in the file itself, hence only after the foreign check. It also has to
    // come before BEGIN, since the mode cannot be switched to WAL inside a transaction.
    if (!sqlite::Execute(raw, "PRAGMA journal_mode = WAL", error)) return nullptr;
    // In WAL mode, FULL syncs the log at each commit, so a committed write survives a power cut.
    if (!sqlite::Execute(raw, "PRAGMA synchronous = FULL", error)) return nullptr;
    // Schema, seed and stamps commit together. A return before COMMIT closes the connection, and
    // SQLite then rolls everything back, so no half-built store is left.
    if (!sqlite::Execute(raw, "BEGIN IMMEDIATE", error)) return nullptr;
    int version = -1;
    {
        sqlite::Statement v = sqlite::Prepare(raw, "PRAGMA user_version", error);
        if (!v || sqlite3_step(v.get()) != SQLITE_ROW) return failed("format version");
        version = sqlite3_column_int(v.get(), 0);
    }
    if (version == 0) {
        // A fresh file, or one that two processes create at once: the write lock taken
        // above makes the later one find the earlier one's tables.
        bool empty = true;
        {
            sqlite::Statement t = sqlite::Prepare(raw, "SELECT count(*) FROM sqlite_master", error);
            if (!t || sqlite3_step(t.get()) != SQLITE_ROW) return failed("schema");
            empty = sqlite3_column_int(t.get(), 0) == 0;
        }
        // ForeignStore accepts a matching application id alone, so a file with tables but format 0
        // can get this far.
        if (!empty) {
            *error = "a SQLite file that is not a Tharnvale store; left untouched";
            return nullptr;
        }
        if (!sqlite::Execute(raw, kSchema, error)) return nullptr;
        const std::string stamp = "PRAGMA user_version = " + std::to_string(kFormatVersion);
        if (!sqlite::Execute(raw, stamp.c_str(), error)) return nullptr;
        // The seed, leaf by leaf.
        std::vector<std::pair<std::string, const nlohmann::json*>> leaves;
        // The seed {"a": {"b": 1}} becomes the one leaf "a/b" with value 1. An invalid key drops
        // everything under it; nulls, arrays and a bare value at the root are skipped.
        std::function<void(const std::string&, const nlohmann::json&)> flatten =
            [&](const std::string& at, const nlohmann::json& v) {
                if (v.is_object()) {
                    for (auto it = v.begin(); it != v.end(); ++it)
                        if (IsValidKey(it.key()))
                            flatten(at.empty() ? it.key() : at + "/" + it.key(), *it);
                } else if (!at.empty() && !v.is_null() && !v.is_array()) {
                    // The pointer refers into the caller's seed, which must stay unchanged until
                    // the inserts below are done.
                    leaves.emplace_back(at, &v);
                }
            };
        flatten("", seed);
        for (const auto& [path, leaf] : leaves) {
            sqlite::Statement ins = sqlite::Prepare(raw, kInsertLeaf, error);
            if (!ins) return nullptr;
            sqlite::BindBytes(ins.get(), 1, path);
            // Declared outside the branches because the bound text must still exist when the
            // statement is stepped.
            std::string text;
            if (leaf->is_number_integer()) {
                sqlite3_bind_int(ins.get(), 2, kInteger);
                sqlite3_bind_int64(ins.get(), 3, leaf->get<std::int64_t>());
            } else if (leaf->is_number_float()) {
                sqlite3_bind_int(ins.get(), 2, kFloat);
                sqlite3_bind_double(ins.get(), 3, leaf->get<double>());
            } else if (leaf->is_boolean()) {
                sqlite3_bind_int(ins.get(), 2, kBool);
                sqlite3_bind_int(ins.get(), 3, leaf->get<bool>() ? 1 : 0);
            } else {
                text = leaf->get<std::string>();
                sqlite3_bind_int(ins.get(), 2, kText);
                sqlite::BindBytes(ins.get(), 3, text);
            }
            if (sqlite3_step(ins.get()) != SQLITE_DONE) return failed("seed");
        }
        // The version was read before the tables were made, so it is brought up to date for the
        // check after COMMIT.
        version = kFormatVersion;
    }
    {
        bool ok = false;
        // An id of 0 means unstamped: either a store just created or an older one recognised by
        // its tables. The stamp is part of the same transaction.
        if (PragmaInt(raw, "PRAGMA application_id", &ok) == 0 && ok) {
            const std::string stamp =
                "PRAGMA application_id = " + std::to_string(SqliteTreeBackend::kApplicationId);
            if (!sqlite::Execute(raw, stamp.c_str(), error)) return nullptr;
        }
    }
    if (!sqlite::Execute(raw, "COMMIT", error)) return nullptr;
    // A file with the right application id but another format is refused here. unreadable is still
    // false, so Open leaves it in place.
    if (version != kFormatVersion) {
        *error = "unknown store format " + std::to_string(version) + " (this build reads " +
                 std::to_string(kFormatVersion) + "; written by a newer build?)";
        return nullptr;
    }
    return db;
}

}  // namespace

// The tree before the current write, read inside the write's transaction.
class SqliteTreeBackend::View final : public TreeView {
public:
    // The view steps the owner's cached statements, so mutex_ must be held and the transaction
    // open for as long as it is used.
    explicit View(SqliteTreeBackend& owner) : owner_(owner) {}
    // Inner nodes have no row of their own; a node exists when it or anything under it has a leaf.
    bool Exists(const Path& path) const override {
        if (path.empty()) {
            // The root has no path to match, so any row at all makes it exist.
            sqlite3_stmt* s = owner_.Cached("SELECT 1 FROM nodes LIMIT 1");
            sqlite::ResetOnExit reset(s);
            return s && sqlite3_step(s) == SQLITE_ROW;
        }
        sqlite3_stmt* s = owner_.Cached(kExistsSubtree);
        if (!s) return false;
        sqlite::ResetOnExit reset(s);
        const SubtreeKeys keys(path);
        return keys.Bind(s) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    }
    // Gives nullopt for an absent node and for an inner node alike. Text comes back as it is,
    // other leaves as JSON prints them: 42 as "42", true as "true".
    std::optional<std::string> LeafText(const Path& path) const override {
        sqlite3_stmt* s = owner_.Cached(kSelectLeaf);
        if (!s) return std::nullopt;
        sqlite::ResetOnExit reset(s);
        const std::string text = PathText(path);
        if (sqlite::BindBytes(s, 1, text) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW)
            return std::nullopt;
        const nlohmann::json value = LeafValue(s, 0);
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

private:
    SqliteTreeBackend& owner_;
};

// Makes up to two attempts. A damaged file is renamed and a fresh store, seeded again, takes its
// place; any other failure is returned without moving the file.
std::unique_ptr<SqliteTreeBackend> SqliteTreeBackend::Open(const fs::path& file, AccessRules rules,
                                                           const nlohmann::json& seed,
                                                           std::string* error) {
    if (std::string refused = NotARegularFile(file); !refused.empty()) {
        if (error) *error = "cannot open database " + Quote(file) + ": " + refused;
        return nullptr;
    }
    std::error_code ec;
    // A failure to create the directory is not reported here; it shows when SQLite cannot open the
    // file.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string why;
    bool unreadable = false;
    sqlite::Connection db = OpenStore(file, seed, &unreadable, &why);
    if (!db && unreadable) {
        const fs::path aside = AsideName(file);
        // OpenStore has already closed its connection by the time it returns null, so the file is
        // no longer open here when it is renamed.
        fs::rename(file, aside, ec);
        if (ec) {
            if (error)
                *error = "database " + Quote(file) + " is unreadable (" + why +
                         ") and could not be moved aside: " + ec.message();
            return nullptr;
        }
        // The journal files belong to the file moved aside; a fresh store must not replay them.
        for (const char* suffix : {"-wal", "-shm"}) {
            // The journals take the new name as well: "x.db-wal" becomes "x.db.unreadable-wal",
            // where SQLite looks for it when the kept copy is opened.
            const fs::path journal = file.string() + suffix;
            if (fs::exists(journal)) fs::rename(journal, aside.string() + suffix, ec);
        }
        Log::Error("Database " + Quote(file) + " is unreadable (" + why + "); kept as " +
                   Quote(aside) + ", starting a fresh one");
        // If this fails too, why holds the second reason, and there is no third attempt.
        db = OpenStore(file, seed, &unreadable, &why);
    }
    if (!db) {
        if (error) *error = "cannot open database " + Quote(file) + ": " + why;
        return nullptr;
    }
    return std::make_unique<SqliteTreeBackend>(PassKey{}, std::move(db), std::move(rules));
}

// Says whether Open would refuse the file, without creating or moving anything. True is no promise
// that Open succeeds: a missing, damaged or unopenable file also passes and is left for Open to
// deal with.
bool SqliteTreeBackend::CheckFile(const fs::path& file, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = "cannot open database " + Quote(file) + ": " + why;
        return false;
    };
    if (std::string refused = NotARegularFile(file); !refused.empty()) return refuse(refused);
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    sqlite3* raw = nullptr;
    // Read-write without create: a store in WAL mode is read through its journal files.
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK) return true;  // Open says why, or sets an unreadable file aside
    bool ok = false;
    // Only ok matters here; reading the schema makes SQLite actually look into the file, which
    // opening alone does not.
    PragmaInt(raw, "SELECT count(*) FROM sqlite_master", &ok);
    if (!ok) return true;  // not a database: set aside by Open
    if (std::string foreign = ForeignStore(raw); !foreign.empty()) return refuse(foreign);
    return true;
}

SqliteTreeBackend::SqliteTreeBackend(PassKey, sqlite::Connection db, AccessRules rules)
    : db_(std::move(db)), rules_(std::move(rules)) {}

SqliteTreeBackend::~SqliteTreeBackend() {
    // Compiled statements must be finalized before their connection closes, so the cache is
    // emptied before the members are destroyed.
    statements_.clear();
}

// Compiles an SQL text on first use and lends out the same statement afterwards; statements_ keeps
// ownership. Users reset it when done, or the next user would continue a half-run query. A failed
// compile is logged, returns null and is not remembered, so the next call tries again.
sqlite3_stmt* SqliteTreeBackend::Cached(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second.get();
    std::string error;
    sqlite::Statement statement = sqlite::Prepare(db_.get(), sql, &error);
    if (!statement) {
        Log::Error("Database statement failed to compile: " + error);
        return nullptr;
    }
    return statements_.emplace(sql, std::move(statement)).first->second.get();
}

DbStatus SqliteTreeBackend::StorageFailure(const std::string& what) {
    return DbStatus::Fail(DbError::Storage, what + ": " + sqlite::LastError(db_.get()));
}

// Null for an unknown session. The pointer leads into sessions_, so it may be used only while
// mutex_ is held, as CloseSession can erase the entry.
const SessionIdentity* SqliteTreeBackend::Identity(SessionId session) const {
    auto it = sessions_.find(session);
    return it == sessions_.end() ? nullptr : &it->second;
}

SessionId SqliteTreeBackend::OpenSession() {
    std::lock_guard lock(mutex_);
    const SessionId id = nextSession_++;
    // Indexing creates the entry with an empty identity; Prove fills it in.
    sessions_[id];
    return id;
}

void SqliteTreeBackend::CloseSession(SessionId session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
}

// A write takes SQLite's write lock at once, so no other process can change the tree between the
// rule checks and the commit. A plain BEGIN locks nothing yet; its snapshot is fixed by the first
// read.
bool SqliteTreeBackend::Begin(DbStatus* status, bool write) {
    std::string error;
    if (sqlite::Execute(db_.get(), write ? "BEGIN IMMEDIATE" : "BEGIN", &error)) return true;
    *status = DbStatus::Fail(DbError::Storage, "begin: " + error);
    return false;
}

bool SqliteTreeBackend::Commit(DbStatus* status) {
    std::string error;
    if (sqlite::Execute(db_.get(), "COMMIT", &error)) {
        // SQLite's data_version ignores this connection's own commits, so ChangeCount needs them
        // counted here.
        ++localCommits_;
        return true;
    }
    *status = DbStatus::Fail(DbError::Storage, "commit: " + error);
    // A failed COMMIT, for instance on a busy file, can leave the transaction open, and the next
    // BEGIN would then fail.
    Rollback();
    return false;
}

void SqliteTreeBackend::Rollback() {
    // Some errors make SQLite roll back by itself. Autocommit is then on again, and a further
    // ROLLBACK would be an error.
    if (!sqlite3_get_autocommit(db_.get())) sqlite::Execute(db_.get(), "ROLLBACK", nullptr);
}

// Nullopt has two meanings: with status still ok nobody has claimed the key, with a failed status
// the row could not be read. Callers must test status before trusting an empty result.
std::optional<std::string> SqliteTreeBackend::StoredVerifier(const std::string& key,
                                                             DbStatus* status) {
    sqlite3_stmt* select = Cached(kSelectCredential);
    if (!select) {
        *status = StorageFailure("credentials");
        return std::nullopt;
    }
    sqlite::ResetOnExit reset(select);
    sqlite::BindBytes(select, 1, key);
    const int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) return sqlite::ColumnBytes(select, 0);
    if (rc != SQLITE_DONE) *status = StorageFailure("credentials");
    return std::nullopt;
}

// The verifier takes a tenth of a second or more to make or test; it is done without the
// connection's lock and outside any transaction, so other sessions and processes are not
// held up. The row is then written in a short transaction that first looks again: when
// another process claimed the id in between, its verifier decides.
DbStatus SqliteTreeBackend::Prove(SessionId session, const Credential& credential) {
    {
        std::lock_guard lock(mutex_);
        // Checked before the slow hashing to spare the work, and again before the proof is
        // recorded, since the session may close in between.
        if (!sessions_.count(session)) return DbStatus::Fail(DbError::Offline, "no such session");
    }
    if (DbStatus shape = CheckCredential(credential, rules_.KnowsIdentity(credential.identity));
        !shape.ok())
        return shape;
    const std::string key = credential.identity + "/" + credential.id;
    const DbStatus claimed = ClaimedByAnother(credential);
    DbStatus status;
    std::optional<std::string> stored;
    {
        std::lock_guard lock(mutex_);
        stored = StoredVerifier(key, &status);
        if (!status.ok()) return status;
    }
    // The second attempt is for losing a race: it tests the secret against the verifier the other
    // process wrote. If the row changes yet again, the loop ends in the storage error below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<std::string> replacement;
        if (stored) {
            const VerifierMatch match = CheckVerifier(*stored, credential.secret);
            if (match == VerifierMatch::No) return claimed;
            // A plain Yes leaves replacement empty, so a repeated proof needs no write
            // transaction.
            if (match == VerifierMatch::YesButOld) replacement = MakeVerifier(credential.secret);
        } else {
            replacement = MakeVerifier(credential.secret);
        }
        // Held from here to the end of the turn, covering both the row and the session's entry.
        std::lock_guard lock(mutex_);
        if (replacement) {
            if (!Begin(&status, true)) return status;
            // Read again under the write lock, so what is compared here cannot change before the
            // commit.
            std::optional<std::string> now = StoredVerifier(key, &status);
            if (!status.ok()) {
                Rollback();
                return status;
            }
            if (now != stored) {
                // Claimed or upgraded by another process meanwhile: test against that one.
                Rollback();
                stored = std::move(now);
                // Leaving the loop body releases the mutex, so the next verifier test again runs
                // without it.
                continue;
            }
            // An unclaimed key gets a new row; an old digest is replaced in its existing one.
            sqlite3_stmt* write = Cached(stored ? kUpdateCredential : kInsertCredential);
            bool written = false;
            if (write) {
                sqlite::ResetOnExit reset(write);
                sqlite::BindBytes(write, 1, key);
                sqlite::BindBytes(write, 2, *replacement);
                written = sqlite3_step(write) == SQLITE_DONE;
            }
            if (!written) {
                Rollback();
                return StorageFailure("claim");
            }
            if (!Commit(&status)) return status;
        }
        auto who = sessions_.find(session);
        if (who == sessions_.end()) return DbStatus::Fail(DbError::Offline, "no such session");
        // Accounts are kept by id alone, other identities as a pair of identity and id.
        if (credential.identity == kAccountIdentity)
            who->second.accounts.insert(credential.id);
        else
            who->second.proven.insert({credential.identity, credential.id});
        return DbStatus::Ok();
    }
    return DbStatus::Fail(DbError::Storage, "the claim of " + key + " kept changing");
}

// Rebuilds a node from its leaf rows. Reading "a" with rows a/b/c = 1 and a/d = 2 gives {"b":
// {"c": 1}, "d": 2}; no rows give null, an absent node.
nlohmann::json SqliteTreeBackend::ReadNode(const Path& path, DbStatus* status) {
    sqlite3_stmt* s = Cached(path.empty() ? kSelectAll : kSelectSubtree);
    if (!s) {
        *status = StorageFailure("read");
        return nullptr;
    }
    // Bound without a copy: the keys must outlive the steps.
    const SubtreeKeys keys(path);
    // Declared after keys, so it is destroyed first and the statement is reset before the bound
    // strings go away.
    sqlite::ResetOnExit reset(s);
    if (!path.empty()) keys.Bind(s);
    nlohmann::json node;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::optional<Path> full = ParsePath(sqlite::ColumnBytes(s, 0));
        // A row whose path does not parse is left out of the result, and the read goes on.
        if (!full) continue;
        nlohmann::json* at = &node;
        // Starts past the requested path, which the row's path begins with. For a leaf at the path
        // itself the loop does not run, and the value becomes the whole node.
        for (std::size_t i = path.size(); i < full->size(); ++i) {
            if (!at->is_object()) *at = nlohmann::json::object();
            at = &(*at)[(*full)[i]];
        }
        *at = LeafValue(s, 1);
    }
    // An error in mid-read discards what was built, so a partial tree is not returned as if it
    // were complete.
    if (rc != SQLITE_DONE) {
        *status = StorageFailure("read " + PathText(path));
        return nullptr;
    }
    return node;
}

// Replaces the whole node and does not merge into it. On false some rows may already have changed,
// so the caller must roll back.
bool SqliteTreeBackend::WriteNode(const TreeWrite& write, DbStatus* status) {
    // Accepts a null statement as a failure, so a statement that did not compile takes the same
    // error path as one that did not run.
    auto step = [&](sqlite3_stmt* s) {
        if (s && sqlite3_step(s) == SQLITE_DONE) return true;
        *status = StorageFailure("write " + PathText(write.path));
        return false;
    };
    // The old node goes, with every leaf under it and any leaf above it that the new value
    // would sit under.
    if (write.path.empty()) {
        sqlite3_stmt* s = Cached(kDeleteAll);
        sqlite::ResetOnExit reset(s);
        if (!step(s)) return false;
    } else {
        sqlite3_stmt* s = Cached(kDeleteSubtree);
        if (!s) return step(s);
        const SubtreeKeys keys(write.path);
        sqlite::ResetOnExit reset(s);
        keys.Bind(s);
        if (!step(s)) return false;
    }
    // Writing null is a delete: nothing will sit under the leaves above, so they can stay.
    if (write.value.is_null()) return true;
    // For a/b/c this removes leaves at "a" and "a/b"; a path cannot be both a leaf and an inner
    // node. The node itself is already gone.
    for (std::size_t n = 1; n < write.path.size(); ++n) {
        sqlite3_stmt* s = Cached(kDeleteLeaf);
        if (!s) return step(s);
        sqlite::ResetOnExit reset(s);
        const std::string ancestor = PathText(Path(write.path.begin(), write.path.begin() + n));
        sqlite::BindBytes(s, 1, ancestor);
        if (!step(s)) return false;
    }
    bool ok = true;
    std::function<void(const Path&, const nlohmann::json&)> insert = [&](const Path& at,
                                                                         const nlohmann::json& v) {
        // After one failed row the rest of the recursion falls through without touching the
        // database.
        if (!ok) return;
        // An object adds no row of its own, so an empty one stores nothing and later reads as
        // absent.
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                // Each child extends its own copy, so siblings start from the same parent path.
                Path child = at;
                child.push_back(it.key());
                insert(child, it.value());
            }
            return;
        }
        sqlite3_stmt* s = Cached(kInsertLeaf);
        if (!s) {
            ok = step(s);
            return;
        }
        sqlite::ResetOnExit reset(s);
        const std::string text = PathText(at);
        sqlite::BindBytes(s, 1, text);
        // Outlives the branch that fills it, because the bound text is read when the statement
        // steps.
        std::string bytes;
        if (v.is_number_integer()) {
            sqlite3_bind_int(s, 2, kInteger);
            sqlite3_bind_int64(s, 3,
                               v.is_number_unsigned()
                                   ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                   : v.get<std::int64_t>());
        } else if (v.is_number_float()) {
            sqlite3_bind_int(s, 2, kFloat);
            sqlite3_bind_double(s, 3, v.get<double>());
        } else if (v.is_boolean()) {
            sqlite3_bind_int(s, 2, kBool);
            sqlite3_bind_int(s, 3, v.get<bool>() ? 1 : 0);
        } else {
            bytes = v.get<std::string>();
            sqlite3_bind_int(s, 2, kText);
            sqlite::BindBytes(s, 3, bytes);
        }
        ok = step(s);
    };
    insert(write.path, write.value);
    return ok;
}

ReadResult SqliteTreeBackend::Get(SessionId session, const Path& path) {
    std::lock_guard lock(mutex_);
    ReadResult result;
    const SessionIdentity* who = Identity(session);
    if (!who) return {DbStatus::Fail(DbError::Offline, "no such session"), nullptr};
    // One read transaction, so that the rules and the value see the same commit.
    if (!Begin(&result.status, false)) return result;
    View view(*this);
    // The rules are asked before the value is read, so a denied caller gets the path in the error
    // but no data.
    if (!rules_.CanRead(*who, view, path)) {
        Rollback();
        return {DbStatus::Fail(DbError::Denied, "read " + PathText(path)), nullptr};
    }
    result.value = ReadNode(path, &result.status);
    // A read has nothing to commit; this only ends the transaction and gives up the snapshot.
    Rollback();
    if (!result.status.ok()) result.value = nullptr;
    return result;
}

DbStatus SqliteTreeBackend::Update(SessionId session, const std::vector<TreeWrite>& writes) {
    // The shape test needs neither session nor tree, so it runs before the lock is taken.
    if (DbStatus shape = CheckUpdate(writes); !shape.ok()) return shape;
    std::lock_guard lock(mutex_);
    const SessionIdentity* who = Identity(session);
    if (!who) return DbStatus::Fail(DbError::Offline, "no such session");
    DbStatus status;
    if (!Begin(&status, true)) return status;
    View view(*this);
    // All writes are judged before the first is applied, so each rule sees the old tree along with
    // the whole batch. One denial refuses everything.
    for (const TreeWrite& write : writes)
        if (!rules_.CanWrite(*who, view, write, writes)) {
            Rollback();
            return DbStatus::Fail(DbError::Denied, "write " + PathText(write.path));
        }
    // Applied in the order given; if one fails, the rollback also undoes those before it.
    for (const TreeWrite& write : writes)
        if (!WriteNode(write, &status)) {
            Rollback();
            return status;
        }
    // The result needs no test, because a failed Commit puts its reason into status.
    Commit(&status);
    return status;
}

// Reads, changes and writes a node in one write transaction. The write lock is taken before the
// read, so the value handed to the function cannot go stale and the function runs once, without
// retries.
ReadResult SqliteTreeBackend::Transaction(SessionId session, const Path& path,
                                          const TransactionFunction& change) {
    std::lock_guard lock(mutex_);
    const SessionIdentity* who = Identity(session);
    if (!who) return {DbStatus::Fail(DbError::Offline, "no such session"), nullptr};
    ReadResult result;
    if (!Begin(&result.status, true)) return result;
    View view(*this);
    if (!rules_.CanRead(*who, view, path)) {
        Rollback();
        return {DbStatus::Fail(DbError::Denied, "read " + PathText(path)), nullptr};
    }
    const nlohmann::json current = ReadNode(path, &result.status);
    if (!result.status.ok()) {
        Rollback();
        return result;
    }
    // The caller's function may throw; the write transaction must not stay open after it.
    std::optional<nlohmann::json> next;
    try {
        // Runs with mutex_ and SQLite's write lock held, so a slow function holds up other
        // sessions and other processes' writes.
        next = change(current);
    } catch (...) {
        Rollback();
        throw;
    }
    // Returning no value aborts; a JSON null is a value and goes on to the checks below.
    if (!next) {
        Rollback();
        return {DbStatus::Fail(DbError::Aborted, "transaction at " + PathText(path)), nullptr};
    }
    // A batch of one, so the write passes the same shape and rule checks as in Update.
    const std::vector<TreeWrite> writes{{path, *next}};
    if (DbStatus shape = CheckUpdate(writes); !shape.ok()) {
        Rollback();
        return {shape, nullptr};
    }
    if (!rules_.CanWrite(*who, view, writes[0], writes)) {
        Rollback();
        return {DbStatus::Fail(DbError::Denied, "write " + PathText(path)), nullptr};
    }
    if (!WriteNode(writes[0], &result.status)) {
        Rollback();
        return result;
    }
    if (!Commit(&result.status)) return result;
    // Reads back what was stored, which can differ from what the function returned: empty objects,
    // for instance, have vanished. The commit stands even if this read fails.
    result.value = ReadNode(path, &result.status);
    return result;
}

// A number to compare with an earlier call's: data_version moves when another connection commits,
// localCommits_ when this one does. With 5 and 3 it gives 8, and after a commit here 9. The value
// has no meaning beyond showing a change.
std::uint64_t SqliteTreeBackend::ChangeCount() {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = Cached("PRAGMA data_version");
    std::uint64_t others = 0;
    if (s) {
        sqlite::ResetOnExit reset(s);
        if (sqlite3_step(s) == SQLITE_ROW)
            others = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    }
    return others + localCommits_;
}

}  // namespace engine::db
