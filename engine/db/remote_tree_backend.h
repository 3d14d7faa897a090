#pragma once
// A tree database server as a back end: each call is one request to a tharnvale-server's
// database service (tree_service.h) and blocks until its answer, so a TreeClient over it
// behaves as over the embedded file, listeners included.
//
// One connection: each caller sends its own request at once, and a thread of this object
// services the connection and matches the answers to the callers by number; a DbChanged push moves
// ChangeCount() with the paths it names, a DbFeedLost push (or the connection's loss)
// ChangeFeedLosses(). Credentials go to
// the server inside the sealed session and nowhere else. A transaction is a compare-and-set run
// again (with the value the server says is there now) until it holds, at most kTransactionAttempts
// times.
//
// When the connection is lost every call under way and every later one ends with Offline,
// naming the server; the back end does not reconnect by itself (its sessions' proofs are
// gone with the connection): the game treats it as a lost database.

#include <chrono>
#include <memory>
#include <string>

#include "engine/db/tree_backend.h"
#include "engine/net/endpoint.h"
#include "engine/net/secure_channel.h"

namespace engine::db {

class RemoteTreeBackend final : public ITreeBackend {
public:
    static constexpr int kTransactionAttempts = 32;
    static constexpr std::chrono::seconds kCallTimeout{30};

    // Null with *error when the server cannot be reached or does not prove `serverKey`.
    static std::shared_ptr<RemoteTreeBackend> Connect(const net::Endpoint& server,
                                                      const net::PublicKey& serverKey,
                                                      std::chrono::milliseconds timeout,
                                                      std::string* error);
    ~RemoteTreeBackend() override;

    SessionId OpenSession() override;
    void CloseSession(SessionId session) override;
    DbStatus Prove(SessionId session, const Credential& credential) override;
    ReadResult Get(SessionId session, const Path& path) override;
    DbStatus Update(SessionId session, const std::vector<TreeWrite>& writes) override;
    ReadResult Transaction(SessionId session, const Path& path,
                           const TransactionFunction& change) override;
    std::uint64_t ChangeCount() override;
    Changes ChangesSince(std::uint64_t since) override;
    // The server pushes changes only to a connection with a listening session.
    void SetListening(SessionId session, bool on) override;
    FeedLosses ChangeFeedLosses() override;

    bool connected() const;
    // A room ticket (room_ticket.h) for one of the proven account's characters: the value
    // is its text. Denied when the session has not proven the account or the account does
    // not list the character.
    ReadResult RoomTicket(SessionId session, const std::string& account,
                          const std::string& character) override;

    struct Impl;
    explicit RemoteTreeBackend(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::db
