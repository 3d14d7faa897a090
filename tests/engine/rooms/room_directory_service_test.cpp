// The room service as one process of a shared directory: it sends a create to the
// least-loaded process and a join to the room's own process (a RoomReply naming it, which
// is not held against the client), takes a name only when the directory gives it, lists the
// other processes' rooms in its lobby and gives a name back when its room ends.

#include <gtest/gtest.h>

#include "room_harness.h"

namespace engine::rooms {
namespace {

using testing::Json;
using testing::RoomHarness;

constexpr PeerId A = 1, B = 2;
// The tests use this as text: it is put into listed rooms and compared with the server named in a
// redirect.
const std::string kOther = "10.0.0.2:7001";

// A directory whose answers the test sets beforehand and whose calls it can read afterwards. Claim
// gives the preset answer and records the name just when that answer is Claimed; Release records
// each name given back; CreateTarget returns the preset target whatever load it is told.
class FakeDirectory final : public RoomDirectory {
public:
    ClaimResult Claim(const ListedRoom& room) override {
        if (answer == ClaimResult::Claimed) claimed.push_back(room.name);
        return answer;
    }
    void Release(const std::string& name) override { released.push_back(name); }
    std::string CreateTarget(std::size_t) const override { return target; }

    ClaimResult answer = ClaimResult::Claimed;
    std::string target;
    std::vector<std::string> claimed, released;
};

// A room of the other process with a limit of 4 players, so Elsewhere("full", 4) has no place
// left, while the default of one player leaves three.
ListedRoom Elsewhere(const std::string& name, std::size_t players = 1, bool open = true) {
    return {name, kOther, players, 4, open, true};
}

// Each case sends one request from a signed-in peer that is in no room, and expects either a
// redirect to the other process or a refusal. In neither case may the peer join a room here or a
// name be claimed.
TEST(RoomServiceDirectory, RequestsItCannotServeGoWhereTheyCanOrAreRefusedByName) {
    struct Case {
        const char* what;
        std::string target;
        ClaimResult answer;
        std::vector<ListedRoom> others;
        net::MessageKind kind;
        Json body;
        RoomError expected;
    };
    // The two random joins differ by one room. Full (4 of 4) and shut (not open) do not count as
    // rooms to join, so with r listed the answer is Elsewhere, and without it NoRoomToJoin. In the
    // case of a listed name the directory would answer Claimed, so NameTaken has to come from the
    // list of other rooms.
    const std::vector<Case> cases = {
        {"a create while another process is less loaded",
         kOther,
         ClaimResult::Claimed,
         {},
         net::MessageKind::RoomCreate,
         {{"name", "r"}},
         RoomError::Elsewhere},
        {"a create of a name another process took first",
         "",
         ClaimResult::Taken,
         {},
         net::MessageKind::RoomCreate,
         {{"name", "r"}},
         RoomError::NameTaken},
        {"a create of a name another process lists",
         "",
         ClaimResult::Claimed,
         {Elsewhere("r")},
         net::MessageKind::RoomCreate,
         {{"name", "r"}},
         RoomError::NameTaken},
        {"a create while the directory is out of reach",
         "",
         ClaimResult::Unavailable,
         {},
         net::MessageKind::RoomCreate,
         {{"name", "r"}},
         RoomError::DirectoryUnavailable},
        {"a join of another process's room",
         "",
         ClaimResult::Claimed,
         {Elsewhere("r")},
         net::MessageKind::RoomJoin,
         {{"name", "r"}},
         RoomError::Elsewhere},
        {"a random join with no room here",
         "",
         ClaimResult::Claimed,
         {Elsewhere("full", 4), Elsewhere("shut", 1, false), Elsewhere("r")},
         net::MessageKind::RoomJoinRandom,
         Json::object(),
         RoomError::Elsewhere},
        {"a random join with no room anywhere",
         "",
         ClaimResult::Claimed,
         {Elsewhere("full", 4), Elsewhere("shut", 1, false)},
         net::MessageKind::RoomJoinRandom,
         Json::object(),
         RoomError::NoRoomToJoin},
    };
    for (const Case& c : cases) {
        RoomHarness h;
        FakeDirectory directory;
        directory.target = c.target;
        directory.answer = c.answer;
        h.service().UseDirectory(&directory);
        // SetOtherRooms takes the rooms keyed by name, so the case's list is turned into a map
        // first.
        std::map<std::string, ListedRoom> others;
        for (const ListedRoom& r : c.others) others[r.name] = r;
        h.service().SetOtherRooms(others);
        h.SignIn(A, "ch1");
        h.Send(A, c.kind, c.body);
        EXPECT_EQ(h.Error(A), c.expected) << c.what;
        EXPECT_FALSE(h.Last(A, net::MessageKind::RoomJoined)) << c.what;
        const bool sent = c.expected == RoomError::Elsewhere;
        // A redirect leaves the count at 0, while a true refusal adds one. SignIn was accepted, so
        // nothing before the request has counted.
        EXPECT_EQ(h.peers().refusals[A], sent ? 0 : 1) << c.what << ": a redirect is no refusal";
        if (sent) {
            // The reply carries the other process's address in its value, which is what a client
            // needs to go there.
            const net::Message* reply = h.Last(A, net::MessageKind::RoomReply);
            EXPECT_EQ(reply->Field("value"), (Json{{"server", kOther}})) << c.what;
        }
        // Where the preset answer is Claimed, an empty list shows that Claim was not called at
        // all: the redirect or refusal was decided before the directory was asked for the name.
        EXPECT_TRUE(directory.claimed.empty()) << c.what;
    }
}

// Follows two rooms: far, which belongs to another process and is known through SetOtherRooms, and
// near, which is made here and has its name claimed and released. B stays in the lobby throughout
// and is the one that hears the changes.
TEST(RoomServiceDirectory, TheLobbyListsTheOthersRoomsAndANameIsClaimedAndGivenBack) {
    RoomHarness h;
    FakeDirectory directory;
    h.service().UseDirectory(&directory);
    h.service().SetOtherRooms({{"far", Elsewhere("far")}});
    h.SignIn(A, "ch1");
    // Sent by hand because SignIn clears what the peer was sent, and the lobby list that answers
    // the sign-in is what is read here.
    h.Send(B, net::MessageKind::RoomSignIn, {{"ticket", h.Ticket("ch2")}});
    const net::Message* whole = h.Last(B, net::MessageKind::RoomLobby);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->Field("rooms").size(), 1u);
    EXPECT_EQ(whole->Field("rooms")[0]["name"], "far");

    h.Create(A, "near");
    EXPECT_EQ(directory.claimed, std::vector<std::string>{"near"});
    // Clear also ticks the service, which flushes the news of near. The next change message then
    // holds far alone, and index 0 below is certain to be it.
    h.Clear();
    h.service().SetOtherRooms({{"far", Elsewhere("far", 2)}});
    // The lobby is told of changes on a tick, so SetOtherRooms by itself is not enough. Here far
    // goes from one player to two.
    h.service().Tick();
    const net::Message* change = h.Last(B, net::MessageKind::RoomLobby);
    ASSERT_TRUE(change) << "a change elsewhere was not told";
    EXPECT_EQ(change->Field("rooms")[0]["players"], 2);
    h.Clear();
    // Rooms absent from the new map count as ended: the empty map makes far show up under removed.
    h.service().SetOtherRooms({});
    h.service().Tick();
    change = h.Last(B, net::MessageKind::RoomLobby);
    ASSERT_TRUE(change) << "a room gone elsewhere was not told";
    EXPECT_EQ(change->Field("removed"), Json::array({"far"}));

    const std::vector<ListedRoom> listed = h.service().ListedRooms();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "near");
    // The one player is A; B is signed in but has not joined.
    EXPECT_EQ(listed[0].players, 1u);
    // A was alone in near, so its leaving ends the room, and the name must go back to the
    // directory exactly once.
    h.Send(A, net::MessageKind::RoomLeave, Json::object());
    EXPECT_EQ(directory.released, std::vector<std::string>{"near"});
}

}  // namespace
}  // namespace engine::rooms
