#pragma once
// The room directory in PostgreSQL, shared by every room server process pointed at the same
// database: one row per live process (its address, its load and a heartbeat) and one per
// room (its name, unique across processes, and its summary).
//
// Beat(), once a second, renews this process's heartbeat and its rooms' summaries, drops
// the processes whose heartbeat has lapsed (kLapse) together with their rooms, and reads
// the other live processes' rooms and loads. A process whose own heartbeat lapsed (it
// stalled) puts itself and its rooms back at its next beat. Leave() takes this process
// and its rooms out at once, for a clean stop.
//
// A lost connection is retried at the next beat; until then claims answer Unavailable and
// the last rooms read stand.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/rooms/room_directory.h"

namespace engine::rooms {

class PostgresRoomDirectory final : public RoomDirectory {
public:
    static constexpr std::chrono::seconds kBeatEvery{1};
    static constexpr std::chrono::seconds kLapse{3};

    // `server` is the "HOST:PORT" clients reach this process at. Null with *error when
    // PostgreSQL cannot be reached or the tables cannot be made.
    static std::unique_ptr<PostgresRoomDirectory> Open(const std::string& conninfo,
                                                       const std::string& server,
                                                       std::string* error);
    ~PostgresRoomDirectory() override;

    ClaimResult Claim(const ListedRoom& room) override;
    void Release(const std::string& name) override;
    std::string CreateTarget(std::size_t ownPlayers) const override;

    // `own` are this process's rooms now. False (with *error) when PostgreSQL did not answer.
    bool Beat(const std::vector<ListedRoom>& own, std::string* error);
    void Leave();
    // The other live processes' rooms by name, as of the last beat.
    const std::map<std::string, ListedRoom>& others() const;

    struct Impl;
    explicit PostgresRoomDirectory(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::rooms
