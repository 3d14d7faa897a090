#pragma once
// The tree kept in PostgreSQL, shared by any number of server processes: each holds only
// its connections and its clients' sessions, the tree and the claimed identities are all in
// the database.
//
// One row per leaf, `tharnvale_nodes (path text COLLATE "C" PRIMARY KEY, value jsonb)`: a
// key write stays one small row at any record size, a subtree is one range scan (the paths
// from "<path>/" up to "<path>0", as in the SQLite store), empty nodes vanish.
//
// A write locks what it touches, with transaction advisory locks taken in one global order
// (the root, then first keys, then first-two-key prefixes, each level sorted), so that two
// writes of one record wait for each other and writes of different records do not: a write
// at depth one or more takes its first key exclusive when it is that short, else shared,
// and its first two keys exclusive; the root is taken shared by all but a write of the
// whole tree. What the access rules read to decide a write (another record's absent: or
// existed: node, a link) is locked in the same order, shared at the record's level, so
// that a decision still holds when the write commits, whatever is written meanwhile.
// A transaction's function may be called more than once. In the same transaction
// `pg_notify('tharnvale_tree', paths)` names what changed; a second connection LISTENs,
// and every notification of another connection's commit (another process's, or another
// store's) moves ChangeCount(), as this store's own commits do when they are made. A lost
// connection is made again at the next call (what was under way on it ends with Storage).
// When it is the listening one, what was committed meanwhile is never told, so
// ChangeFeedLosses() moves with the cause (the listeners of this process's clients end
// with it) and ChangeCount() moves again once it is back.
//
// Claimed identities keep a verifier as the embedded store does (secret_hash.h), in
// `tharnvale_credentials`; an old bare SHA-256 digest (64 hexadecimal digits) is accepted
// once and replaced on that good proof.

#include <memory>
#include <mutex>
#include <string>

#include "engine/db/access_rules.h"
#include "engine/db/tree_backend.h"

namespace engine::db {

class PostgresTreeBackend final : public ITreeBackend {
public:
    // Null with *error (naming the server from `conninfo`, without its password) when no
    // connection can be made or the schema cannot be set up. A fresh database gets the seed.
    // `updateLanes`: the connections UpdateEach makes its turns on, one turn each at a time
    // (besides the one for reads, transactions and proofs): that many turns may be in flight.
    static constexpr std::size_t kUpdateLanes = 2;
    static std::unique_ptr<PostgresTreeBackend> Open(const std::string& conninfo, AccessRules rules,
                                                     const nlohmann::json& seed, std::string* error,
                                                     std::size_t updateLanes = kUpdateLanes);
    ~PostgresTreeBackend() override;

    SessionId OpenSession() override;
    void CloseSession(SessionId session) override;
    DbStatus Prove(SessionId session, const Credential& credential) override;
    ReadResult Get(SessionId session, const Path& path) override;
    DbStatus Update(SessionId session, const std::vector<TreeWrite>& writes) override;
    // The updates whose rules read nothing from the tree are made in one transaction, with
    // the locks of all and one notification, as one call of a function the schema makes:
    // one statement, one round trip and one commit for all. Should it fail, each is made in
    // a transaction of its own (one pipeline), so that one update's failure is its alone.
    // The others run one by one as Update does.
    // Calls from several threads at once run side by side, each on a lane of its own.
    std::vector<DbStatus> UpdateEach(const std::vector<SessionUpdate>& updates) override;
    std::size_t UpdateLanes() override;
    ReadResult Transaction(SessionId session, const Path& path,
                           const TransactionFunction& change) override;
    std::uint64_t ChangeCount() override;
    // This process's commits with their paths, and those the notifications of others name.
    Changes ChangesSince(std::uint64_t since) override;
    FeedLosses ChangeFeedLosses() override;

    struct Impl;
    explicit PostgresTreeBackend(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::db
