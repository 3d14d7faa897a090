#include "engine/store/prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/state_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Stored in the file's user_version; a file with a larger number came from a newer build
// whose layout this one cannot know, so it is refused rather than guessed at.
constexpr int kFormatVersion = 1;

// Commits are a single upsert of at most a few megabytes and take milliseconds; waiting
// this long only matters when a peer process is stuck, and then failing is right.
constexpr int kBusyTimeoutMs = 5000;

constexpr int kKindString = 1;
constexpr int kKindInt = 2;

// Keys and values are BLOBs so any bytes compare and round-trip exactly; a TEXT column
// would leave invalid UTF-8 undefined. The kind column keeps an int from reading back as
// a string. Not WITHOUT ROWID: that layout suits small rows, not megabyte values.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS prefs (
    key   BLOB PRIMARY KEY NOT NULL,
    kind  INTEGER NOT NULL CHECK (kind IN (1, 2)),
    value BLOB NOT NULL
)
)sql";

// Journal: WAL with synchronous=FULL. A commit appends the changed pages to the -wal file
// and fsyncs it once. Once the pages are in the OS a killed process loses nothing, and
// after the fsync neither does a power cut. A reader on another handle keeps reading while
// a write is under way. The rollback journal is as safe but costs two or three fsyncs per
// commit plus a copy of every changed page, doubling the writing for a megabyte value. WAL
// needs shared memory, so the profile must sit on a local file system, as it does.
constexpr const char* kSynchronousFull = "PRAGMA synchronous = FULL";

// After a checkpoint the WAL file is reused from its start, not shrunk; capping it keeps
// one burst of large values from leaving megabytes behind for the rest of the session.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 4194304";

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Keys are caller bytes of any length; log lines get a short, printable form.
std::string DescribeKey(std::string_view key) {
    constexpr std::size_t kShown = 64;
    std::string text = "'";
    for (char c : key.substr(0, kShown)) {
        auto byte = static_cast<unsigned char>(c);
        text += (byte >= 0x20 && byte < 0x7f) ? c : '?';
    }
    text += key.size() > kShown ? "...'" : "'";
    return text;
}

// The statement, stepped onto its first row; null with *error set when there is none.
sqlite::Statement QueryRow(sqlite3* db, const char* sql, std::string* error) {
    sqlite::Statement statement = sqlite::Prepare(db, sql, error);
    if (!statement) return nullptr;
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        if (error) *error = sqlite::LastError(db);
        return nullptr;
    }
    return statement;
}

bool ReadFormatVersion(sqlite3* db, int& version, std::string* error) {
    sqlite::Statement row = QueryRow(db, "PRAGMA user_version", error);
    if (!row) return false;
    version = sqlite3_column_int(row.get(), 0);
    return true;
}

bool EnsureSchema(sqlite3* db, std::string* error) {
    int version = 0;
    if (!ReadFormatVersion(db, version, error)) return false;
    if (version == 0) {
        // Two processes may create the same fresh file at once; taking the write lock
        // before looking again makes the later one find the earlier one's table. A
        // failure part way leaves the transaction open and closing the connection rolls
        // it back.
        if (!sqlite::Execute(db, "BEGIN IMMEDIATE", error)) return false;
        if (!ReadFormatVersion(db, version, error)) return false;
        if (version == 0) {
            const std::string stamp = "PRAGMA user_version = " + std::to_string(kFormatVersion);
            if (!sqlite::Execute(db, kCreateTable, error)) return false;
            if (!sqlite::Execute(db, stamp.c_str(), error)) return false;
            version = kFormatVersion;
        }
        if (!sqlite::Execute(db, "COMMIT", error)) return false;
    }
    if (version != kFormatVersion) {
        if (error) {
            *error = "unknown store format " + std::to_string(version) + " (this build reads " +
                     std::to_string(kFormatVersion) + "; written by a newer build?)";
        }
        return false;
    }
    return true;
}

// Switching to WAL takes an exclusive lock without consulting the busy handler, so a peer
// opening the same new file at the same moment makes it fail with SQLITE_BUSY; it is
// retried for as long as the busy timeout would wait. The mode is kept in the file, so
// later opens find it set and take no lock.
bool SwitchToWal(sqlite3* db, const fs::path& file, std::string* error) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        sqlite::Statement statement = sqlite::Prepare(db, "PRAGMA journal_mode = WAL", error);
        if (!statement) return false;
        int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW) {
            auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            if (!mode || std::string_view(mode) != "wal") {
                // Only a read-only file keeps its old journal; the rollback journal is
                // still atomic, so this is worth a line in the log, not a refusal.
                Log::Warning("Prefs: " + Quote(file) + " stays in journal mode '" +
                             (mode ? mode : "?") + "'");
            }
            return true;
        }
        if ((rc & 0xff) != SQLITE_BUSY || Clock::now() >= deadline) {
            if (error) *error = sqlite::LastError(db);
            return false;
        }
        statement.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

sqlite::Connection OpenConnection(const fs::path& file, std::string* error) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK) {
        if (error) *error = sqlite::LastError(raw);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // Nothing touches the file until this first read of its schema, so a file that is not
    // a database is refused here, before any pragma below could write to it.
    if (!QueryRow(raw, "SELECT count(*) FROM sqlite_master", error)) return nullptr;

    if (!SwitchToWal(raw, file, error)) return nullptr;
    // synchronous is a property of the connection, not of the file: set on every open.
    if (!sqlite::Execute(raw, kSynchronousFull, error)) return nullptr;
    if (!sqlite::Execute(raw, kJournalSizeLimit, error)) return nullptr;
    if (!EnsureSchema(raw, error)) return nullptr;
    return db;
}

// Binds the key, steps, and leaves the statement on the entry's row when there is one.
int Lookup(sqlite3_stmt* statement, std::string_view key) {
    int rc = sqlite::BindBytes(statement, 1, key);
    return rc == SQLITE_OK ? sqlite3_step(statement) : rc;
}

template <typename BindValue>
int Upsert(sqlite3_stmt* statement, std::string_view key, int kind, BindValue bindValue) {
    int rc = sqlite::BindBytes(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, kind);
    if (rc == SQLITE_OK) rc = bindValue(statement, 3);
    return rc == SQLITE_OK ? sqlite3_step(statement) : rc;
}

}  // namespace

std::unique_ptr<Prefs> Prefs::Open(const fs::path& profileDir, std::string* error) {
    std::string reason;
    std::unique_ptr<Prefs> prefs = TryOpen(profileDir, reason);
    if (!prefs) {
        if (error)
            *error = reason;
        else
            Log::Error(reason);
    }
    return prefs;
}

std::unique_ptr<Prefs> Prefs::TryOpen(const fs::path& profileDir, std::string& reason) {
    if (profileDir.empty()) {
        reason = "cannot open preferences: no profile directory given";
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(profileDir, ec);
    if (ec) {
        reason = "cannot create profile directory " + Quote(profileDir) + ": " + ec.message();
        return nullptr;
    }
    fs::path file = profileDir / kFileName;
    std::string sqliteError;
    std::unique_ptr<Prefs> prefs;
    // It caches the account's secret: made readable by the player alone before SQLite opens
    // it, which gives its journal files the same rights.
    if (!CreatePrivateFile(file, kSecretFileMode, &sqliteError)) {
        reason = "cannot open preferences " + Quote(file) + ": " + sqliteError;
        return nullptr;
    }
    if (sqlite::Connection db = OpenConnection(file, &sqliteError)) {
        prefs = std::make_unique<Prefs>(PassKey{}, file, std::move(db));
        if (!prefs->Prepare(&sqliteError)) prefs.reset();
    }
    if (!prefs) {
        reason = "cannot open preferences " + Quote(file) + ": " + sqliteError;
        return nullptr;
    }
    if (sqlite3_db_readonly(prefs->db_.get(), "main") == 1)
        Log::Warning("Prefs: " + Quote(file) + " is read-only; changes will not be kept");
    return prefs;
}

Prefs::Prefs(PassKey, fs::path file, sqlite::Connection db)
    : file_(std::move(file)), db_(std::move(db)) {}

Prefs::~Prefs() = default;

bool Prefs::Prepare(std::string* error) {
    const struct {
        sqlite::Statement* target;
        const char* sql;
    } statements[] = {
        {&selectEntry_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&selectExists_, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&deleteKey_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
    };
    for (const auto& [target, sql] : statements) {
        *target = sqlite::Prepare(db_.get(), sql, error);
        if (!*target) return false;
    }
    return true;
}

void Prefs::LogFailure(std::string_view what) const {
    Log::Error("Prefs: cannot " + std::string(what) + " in " + Quote(file_) + ": " +
               sqlite::LastError(db_.get()));
}

bool Prefs::HasKey(std::string_view key) const {
    sqlite3_stmt* statement = selectExists_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = Lookup(statement, key);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("look up " + DescribeKey(key));
    return rc == SQLITE_ROW;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* statement = selectEntry_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = Lookup(statement, key);
    if (rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == kKindString)
        return sqlite::ColumnBytes(statement, 1);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("read " + DescribeKey(key));
    return std::string(defaultValue);
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* statement = selectEntry_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = Lookup(statement, key);
    if (rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == kKindInt &&
        sqlite3_column_type(statement, 1) == SQLITE_INTEGER) {
        // Only this class writes the file, but a hand-edited value must not wrap.
        sqlite3_int64 value = sqlite3_column_int64(statement, 1);
        if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("read " + DescribeKey(key));
    return defaultValue;
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = upsert_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = Upsert(statement, key, kKindString, [value](sqlite3_stmt* s, int index) {
        return sqlite::BindBytes(s, index, value);
    });
    if (rc == SQLITE_DONE) return true;
    LogFailure("set " + DescribeKey(key));
    return false;
}

bool Prefs::SetInt(std::string_view key, int value) {
    sqlite3_stmt* statement = upsert_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = Upsert(statement, key, kKindInt, [value](sqlite3_stmt* s, int index) {
        return sqlite3_bind_int(s, index, value);
    });
    if (rc == SQLITE_DONE) return true;
    LogFailure("set " + DescribeKey(key));
    return false;
}

void Prefs::DeleteKey(std::string_view key) {
    sqlite3_stmt* statement = deleteKey_.get();
    sqlite::ResetOnExit reset(statement);
    int rc = sqlite::BindBytes(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) LogFailure("delete " + DescribeKey(key));
}

void Prefs::DeleteAll() {
    sqlite3_stmt* statement = deleteAll_.get();
    sqlite::ResetOnExit reset(statement);
    if (sqlite3_step(statement) != SQLITE_DONE) LogFailure("delete all keys");
}

bool Prefs::Save() {
    return true;
}

}  // namespace engine
