#pragma once
// The embedded store: the tree kept in one SQLite file, one row per leaf, keyed by its
// path. Each write is one transaction (WAL, synchronous FULL), so a process killed at any
// moment leaves the tree as it was before or after the write, never between; other
// connections to the file, in this process or another, see each commit whole.
//
// Opening a file that is not a database or is damaged logs one error naming it, moves it
// aside to "<file>.unreadable" (or "<file>.unreadable-2" and so on; it is never written to
// or removed) and starts a fresh store there. A fresh store receives the seed values. A
// file written by a newer build is refused and left as it is.
//
// Only this game's stores are opened. A SQLite file is one when it carries kApplicationId,
// or carries 0 (every store made before the id was stamped) with this store's format and
// tables, in which case the id is stamped once. Any other SQLite file (another program's)
// and anything that is not a regular file (a device such as /dev/null, a folder) is
// refused with one line and left exactly as it was: nothing is read into it or set aside.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/db/access_rules.h"
#include "engine/db/tree_backend.h"
#include "engine/store/sqlite_handle.h"

namespace engine::db {

class SqliteTreeBackend final : public ITreeBackend {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    // Null with *error (one line naming the file) when no store can be opened there.
    static std::unique_ptr<SqliteTreeBackend> Open(const std::filesystem::path& file,
                                                   AccessRules rules, const nlohmann::json& seed,
                                                   std::string* error);

    // "Thrv": the SQLite application_id of this game's stores.
    static constexpr int kApplicationId = 0x54687276;

    // Whether Open would refuse the file by the rule above, looked at without writing (an
    // absent file, or one that is not a database at all, passes: Open makes or sets it
    // aside). For executables that must refuse a named file before they start.
    static bool CheckFile(const std::filesystem::path& file, std::string* error);

    SqliteTreeBackend(PassKey, sqlite::Connection db, AccessRules rules);
    ~SqliteTreeBackend() override;

    SessionId OpenSession() override;
    void CloseSession(SessionId session) override;
    DbStatus Prove(SessionId session, const Credential& credential) override;
    ReadResult Get(SessionId session, const Path& path) override;
    DbStatus Update(SessionId session, const std::vector<TreeWrite>& writes) override;
    ReadResult Transaction(SessionId session, const Path& path,
                           const TransactionFunction& change) override;
    std::uint64_t ChangeCount() override;

private:
    class View;
    sqlite3_stmt* Cached(const char* sql);
    nlohmann::json ReadNode(const Path& path, DbStatus* status);
    bool WriteNode(const TreeWrite& write, DbStatus* status);
    bool Begin(DbStatus* status, bool write);
    bool Commit(DbStatus* status);
    void Rollback();
    DbStatus StorageFailure(const std::string& what);
    // The verifier stored for "identity/id"; nullopt when none (or *status on failure).
    std::optional<std::string> StoredVerifier(const std::string& key, DbStatus* status);
    const SessionIdentity* Identity(SessionId session) const;

    std::mutex mutex_;  // one call at a time: the connection is not shared between threads
    sqlite::Connection db_;
    AccessRules rules_;
    std::map<std::string, sqlite::Statement> statements_;
    std::map<SessionId, SessionIdentity> sessions_;
    SessionId nextSession_ = 1;
    std::uint64_t localCommits_ = 0;
};

}  // namespace engine::db
