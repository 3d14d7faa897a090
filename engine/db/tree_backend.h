#pragma once
// The store behind the database client: the embedded SQLite file by default, or a shared
// server that implements the same calls. Calls block and are made from the client's worker
// thread; an implementation checks the access rules itself (the client is not trusted with
// them) and makes each write one atomic, durable commit.
//
// A session is one client's view: what it has proven decides what the rules let it do.
// Proving an identity for the first time claims it: its secret's SHA-256 is kept, and a
// later proof of the same id must bring the same secret. Secrets are never stored in clear
// and never logged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/db/db_status.h"
#include "engine/db/tree_path.h"
#include "engine/db/tree_write.h"

namespace engine::db {

using SessionId = std::uint64_t;

struct Credential {
    std::string identity;  // "account" for an account of the tree, else an identity name
    std::string id;        // the account id or the external user id; a valid key
    std::string secret;    // 32 random bytes, as 64 hexadecimal digits
};
inline constexpr const char* kAccountIdentity = "account";

struct ReadResult {
    DbStatus status;
    nlohmann::json value;  // null when absent
};

// The transaction's function: given the node's value (null when absent), the value to
// store (null removes) or nullopt to give up.
using TransactionFunction = std::function<std::optional<nlohmann::json>(const nlohmann::json&)>;

class ITreeBackend {
public:
    virtual ~ITreeBackend() = default;

    virtual SessionId OpenSession() = 0;
    virtual void CloseSession(SessionId session) = 0;
    virtual DbStatus Prove(SessionId session, const Credential& credential) = 0;

    virtual ReadResult Get(SessionId session, const Path& path) = 0;
    // All writes or none; paths must not overlap.
    virtual DbStatus Update(SessionId session, const std::vector<TreeWrite>& writes) = 0;
    // Several sessions' updates, each all or none and its own commit as by Update, answered
    // in order. A store may run them together, in fewer round trips to its database, and
    // commit them in another order: give it only updates that need none among them.
    struct SessionUpdate {
        SessionId session = 0;
        std::vector<TreeWrite> writes;
    };
    virtual std::vector<DbStatus> UpdateEach(const std::vector<SessionUpdate>& updates) {
        std::vector<DbStatus> out;
        for (const SessionUpdate& u : updates) out.push_back(Update(u.session, u.writes));
        return out;
    }
    // How many UpdateEach calls the store makes at once when called from that many threads
    // (each on a connection of its own); 1 when it makes one at a time.
    virtual std::size_t UpdateLanes() { return 1; }
    // Reads, calls `change` and writes its answer in one commit; answers the value stored.
    virtual ReadResult Transaction(SessionId session, const Path& path,
                                   const TransactionFunction& change) = 0;

    // A number that moves whenever any client of the store commits a change, this
    // process's or another's; the client re-reads its listened paths when it moves.
    virtual std::uint64_t ChangeCount() = 0;
    // The count now, and the paths committed since `since` (an earlier count), or nullopt
    // when they are not known: then any listened path may have changed.
    struct Changes {
        std::uint64_t count = 0;
        std::optional<std::vector<Path>> paths;
    };
    virtual Changes ChangesSince(std::uint64_t) { return {ChangeCount(), std::nullopt}; }
    // Whether the session's client has listeners. A store that pushes changes over the
    // wire tells only the clients that have; a local store need not be told. Called before
    // a first listener reads its node, so that no change after that read goes untold.
    virtual void SetListening(SessionId, bool) {}

    // A room ticket (engine/net/room_ticket.h) for one of the proven account's characters,
    // its text as the value. Only a database server signs them; a local store is Denied.
    virtual ReadResult RoomTicket(SessionId, const std::string&, const std::string&) {
        return {DbStatus::Fail(DbError::Denied, "room tickets come from a database server"),
                nullptr};
    }

    // How often the store lost what tells it of changes (a shared server's listening
    // connection, or the connection to the server), with the last cause. A listener
    // attached before a loss may have missed a change that nothing will tell it of again,
    // so the client ends it with that cause. Read after ChangeCount(), which notices them.
    struct FeedLosses {
        std::uint64_t count = 0;
        DbStatus why;
    };
    virtual FeedLosses ChangeFeedLosses() { return {}; }
};

// The longest text one leaf may hold: far beyond any record of the game (an appearance or
// item string is tens of bytes), and small enough that no session can grow another's reads
// of its record without bound.
inline constexpr std::size_t kMaxTextValueBytes = 64 * 1024;

// Checks the shape of an update before any back end sees it: valid keys in every value,
// no arrays, no text over kMaxTextValueBytes, no overlapping paths.
DbStatus CheckUpdate(const std::vector<TreeWrite>& writes);

// Checks a credential before a back end looks anything up: an identity kind the store
// knows (`knownIdentity` says whether the rules name it; "account" is always known), a
// valid key for the id, a well-formed secret. The refusals never quote the secret.
DbStatus CheckCredential(const Credential& credential, bool knownIdentity);
// The refusal of a proof whose secret is not the one the id was claimed with.
DbStatus ClaimedByAnother(const Credential& credential);

}  // namespace engine::db
