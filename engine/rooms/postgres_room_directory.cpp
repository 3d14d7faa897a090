/*
 * Shares rooms between server processes through two PostgreSQL tables, one row per process and one
 * per room, tied by a foreign key. Open connects, creates the tables and registers the process;
 * Claim and Release change single room rows; Beat brings this process's rows in line with the list
 * it is given and refreshes the cached view of the others. CreateTarget and others() answer from
 * that cache without touching the database. No mutex guards the connection or the cache, so calls
 * on one object must not overlap.
 */
#include "engine/rooms/postgres_room_directory.h"

#include <libpq-fe.h>

#include <nlohmann/json.hpp>

#include "engine/core/secure_random.h"
#include "engine/db/pg_query.h"

namespace engine::rooms {
namespace {

using db::pg::Exec;
using db::pg::LastError;
using db::pg::Result;

// The advisory lock that makes setting up these tables one process's job at a time.
constexpr long long kSchemaLock = 0x74686172726f;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tharnvale_room_servers (
    id        text PRIMARY KEY,
    address   text NOT NULL,
    players   integer NOT NULL,
    rooms     integer NOT NULL,
    heartbeat timestamptz NOT NULL
);
CREATE TABLE IF NOT EXISTS tharnvale_rooms (
    name        text COLLATE "C" PRIMARY KEY,
    server      text NOT NULL REFERENCES tharnvale_room_servers (id) ON DELETE CASCADE,
    players     integer NOT NULL,
    max_players integer NOT NULL,
    open        boolean NOT NULL,
    visible     boolean NOT NULL
);
)sql";

// With kLapse at 3 this reads "heartbeat >= now() - interval '3 seconds'". The column comes first
// and unqualified so that Beat can put "s." in front of it.
const std::string kLive = "heartbeat >= now() - interval '" +
                          std::to_string(PostgresRoomDirectory::kLapse.count()) + " seconds'";

}  // namespace

struct PostgresRoomDirectory::Impl {
    PGconn* db = nullptr;
    // Made anew for each Open, so a restarted process gets a row of its own and the former one is
    // left to lapse.
    std::string id = SecureRandomHex(16);
    std::string server;
    std::map<std::string, ListedRoom> others;
    // The other live processes: address and players, least loaded first.
    std::vector<std::pair<std::string, std::size_t>> loads;

    ~Impl() {
        if (db) PQfinish(db);
    }

    // One upsert serves the first entry, each heartbeat and the return after a lapse. When the id
    // is already there the address stays as first written; only the load and the heartbeat change.
    bool Register(std::size_t players, std::size_t rooms) {
        return Exec(db,
                    "INSERT INTO tharnvale_room_servers (id, address, players, rooms, heartbeat) "
                    "VALUES ($1, $2, $3, $4, now()) ON CONFLICT (id) DO UPDATE SET players = "
                    "EXCLUDED.players, rooms = EXCLUDED.rooms, heartbeat = now()",
                    {id, server, std::to_string(players), std::to_string(rooms)})
            .ok();
    }
    void Rollback() { Exec(db, "ROLLBACK"); }
};

PostgresRoomDirectory::PostgresRoomDirectory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PostgresRoomDirectory::~PostgresRoomDirectory() = default;

std::unique_ptr<PostgresRoomDirectory> PostgresRoomDirectory::Open(const std::string& conninfo,
                                                                   const std::string& server,
                                                                   std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->server = server;
    impl->db = PQconnectdb(conninfo.c_str());
    // Reads the error text while the connection still exists. Returning null then destroys impl,
    // which closes the connection and so ends a transaction left open.
    auto fail = [&](const std::string& what) -> std::unique_ptr<PostgresRoomDirectory> {
        if (error) *error = "cannot " + what + " the room directory: " + LastError(impl->db);
        return nullptr;
    };
    if (PQstatus(impl->db) != CONNECTION_OK) return fail("connect to");
    Exec(impl->db, "SET client_min_messages = warning");
    // The lock is held until the transaction ends, so a second process starting at the same moment
    // waits here and then finds the tables made. The schema goes through PQexec because it holds
    // two statements in one string.
    if (!Exec(impl->db, "BEGIN").ok() ||
        !Exec(impl->db, "SELECT pg_advisory_xact_lock($1::bigint)", {std::to_string(kSchemaLock)})
             .ok() ||
        !Result(PQexec(impl->db, kSchema)).ok() || !Exec(impl->db, "COMMIT").ok())
        return fail("set up");
    if (!impl->Register(0, 0)) return fail("join");
    return std::make_unique<PostgresRoomDirectory>(std::move(impl));
}

ClaimResult PostgresRoomDirectory::Claim(const ListedRoom& room) {
    if (PQstatus(impl_->db) != CONNECTION_OK) return ClaimResult::Unavailable;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Result r = Exec(
            impl_->db,
            "INSERT INTO tharnvale_rooms (name, server, players, max_players, open, "
            "visible) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (name) DO NOTHING "
            "RETURNING name",
            {room.name, impl_->id, std::to_string(room.players), std::to_string(room.maxPlayers),
             room.open ? "true" : "false", room.visible ? "true" : "false"});
        // RETURNING yields a row only for an actual insert, so no row means the name is already
        // held, even if by this process. A missing server row breaks the foreign key instead and
        // comes back as an error.
        if (r.ok()) return r.rows() == 1 ? ClaimResult::Claimed : ClaimResult::Taken;
        // The others dropped this process while it stalled: back in, then claim again.
        if (attempt == 0 && !impl_->Register(0, 0)) break;
    }
    return ClaimResult::Unavailable;
}

void PostgresRoomDirectory::Release(const std::string& name) {
    // The server check matters after a lapse: the name may belong to another process by now, and
    // its row must stay.
    Exec(impl_->db, "DELETE FROM tharnvale_rooms WHERE name = $1 AND server = $2",
         {name, impl_->id});
}

std::string PostgresRoomDirectory::CreateTarget(std::size_t ownPlayers) const {
    // Only a strictly less loaded process is worth sending to. With the lightest other at 5
    // players, 8 here returns its address, while 5 here returns an empty string.
    if (impl_->loads.empty() || impl_->loads.front().second >= ownPlayers) return {};
    return impl_->loads.front().first;
}

const std::map<std::string, ListedRoom>& PostgresRoomDirectory::others() const {
    return impl_->others;
}

bool PostgresRoomDirectory::Beat(const std::vector<ListedRoom>& own, std::string* error) {
    PGconn* db = impl_->db;
    if (PQstatus(db) != CONNECTION_OK) PQreset(db);
    // The message is taken before the rollback, which as a later command on the connection would
    // replace it.
    auto fail = [&] {
        if (error) *error = "the room directory did not answer: " + LastError(db);
        impl_->Rollback();
        return false;
    };
    std::size_t players = 0;
    nlohmann::json rooms = nlohmann::json::array();
    for (const ListedRoom& r : own) {
        players += r.players;
        rooms.push_back({{"name", r.name},
                         {"players", r.players},
                         {"max_players", r.maxPlayers},
                         {"open", r.open},
                         {"visible", r.visible}});
    }
    const std::string listed = rooms.dump();
    // The process row must come before the room rows that refer to it. Names in `own` must be
    // distinct, since one ON CONFLICT DO UPDATE may not touch the same row twice.
    if (!Exec(db, "BEGIN").ok() || !impl_->Register(players, own.size())) return fail();
    // Runs before the room upsert so that names held by lapsed processes, removed by the cascade,
    // are free again within this same beat.
    if (!Exec(db, "DELETE FROM tharnvale_room_servers WHERE id <> $1 AND NOT (" + kLive + ")",
              {impl_->id})
             .ok())
        return fail();
    // With no rooms the subquery is empty, NOT IN holds for each row, and all of this process's
    // rooms go.
    if (!Exec(db,
              "DELETE FROM tharnvale_rooms WHERE server = $1 AND name NOT IN (SELECT x->>'name' "
              "FROM jsonb_array_elements($2::jsonb) AS x)",
              {impl_->id, listed})
             .ok())
        return fail();
    // A name another process took while this one was out stays theirs.
    if (!Exec(db,
              "INSERT INTO tharnvale_rooms (name, server, players, max_players, open, visible) "
              "SELECT x.name, $1, x.players, x.max_players, x.open, x.visible FROM "
              "jsonb_to_recordset($2::jsonb) AS x(name text, players integer, max_players "
              "integer, open boolean, visible boolean) ON CONFLICT (name) DO UPDATE SET players "
              "= EXCLUDED.players, max_players = EXCLUDED.max_players, open = EXCLUDED.open, "
              "visible = EXCLUDED.visible WHERE tharnvale_rooms.server = $1",
              {impl_->id, listed})
             .ok())
        return fail();
    Result found = Exec(db,
                        "SELECT r.name, s.address, r.players, r.max_players, r.open, r.visible "
                        "FROM tharnvale_rooms r JOIN tharnvale_room_servers s ON s.id = r.server "
                        "WHERE s.id <> $1 AND s." +
                            kLive,
                        {impl_->id});
    Result loads = Exec(db,
                        "SELECT address, players FROM tharnvale_room_servers WHERE id <> $1 AND " +
                            kLive + " ORDER BY players, rooms, id",
                        {impl_->id});
    // The cache is replaced only after the commit, so a failed beat leaves both `others` and
    // `loads` untouched.
    if (!found.ok() || !loads.ok() || !Exec(db, "COMMIT").ok()) return fail();
    impl_->others.clear();
    for (int i = 0; i < found.rows(); ++i) {
        ListedRoom r{found.text(i, 0),  found.text(i, 1), found.count(i, 2),
                     found.count(i, 3), found.flag(i, 4), found.flag(i, 5)};
        impl_->others.emplace(r.name, std::move(r));
    }
    impl_->loads.clear();
    for (int i = 0; i < loads.rows(); ++i)
        impl_->loads.emplace_back(loads.text(i, 0), loads.count(i, 1));
    return true;
}

void PostgresRoomDirectory::Leave() {
    // The rooms go with the row through ON DELETE CASCADE. A Beat after this would register the
    // process again, so stop beating first.
    Exec(impl_->db, "DELETE FROM tharnvale_room_servers WHERE id = $1", {impl_->id});
}

}  // namespace engine::rooms
