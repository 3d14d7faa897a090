// The room service's rules, peer by peer: refusals named and not delivered, masters and
// owners leaving, grants, who hears what, the cache, a joiner's whole room, the stream's
// one message a tick and the lobby's changes.

#include <functional>

#include "room_harness.h"

namespace engine::rooms {
namespace {

using net::MessageKind;
using testing::Json;
using testing::RoomHarness;

constexpr PeerId A = 1, B = 2, C = 3, D = 4, E = 5;

// A, B and C signed in; D not; E signed in with A's character.
void Everyone(RoomHarness& h) {
    h.SignIn(A, "ch-a");
    h.SignIn(B, "ch-b");
    h.SignIn(C, "ch-c");
    // E shares A's character on another connection, which lets tests try to bring one character
    // into a room twice, or back into it after A has gone.
    h.SignIn(E, "ch-a");
}

// A made "r" and B joined it; A made object 1.
void ARoomOfTwo(RoomHarness& h) {
    // Actor numbers are given by the room in the order of joining and are not peer ids. They agree
    // in these tests because A creates the room (1), B joins next (2) and C, where it takes part,
    // joins third (3). Changing this order would break checks that compare the two.
    Everyone(h);
    h.Create(A, "r");
    h.Join(B, "r");
    h.MakeObject(A);
    // Drops the messages of the setup, so that a test can count what its own requests cause.
    h.Clear();
}

// One refused request: setup brings a fresh harness into the state needed, then peer sends kind
// with body and must be answered with expected.
struct RefusalCase {
    const char* what;
    std::function<void(RoomHarness&)> setup;
    PeerId peer;
    MessageKind kind;
    Json body;
    RoomError expected;
};

// Runs each case in a harness of its own and checks three things: the error in the reply, one more
// counted refusal, and no message to anyone besides that reply.
TEST(RoomService, EachRefusalIsNamedCountedAndDeliversNothing) {
    // Most bodies are right except for one thing, so that the expected error can have one cause.
    // Where two rules could apply, the expected one shows which is decisive: the second sign-in
    // must give AlreadySignedIn although its ticket is just the text THT1.
    const std::vector<RefusalCase> cases = {
        {"a request before signing in",
         Everyone,
         D,
         MessageKind::RoomCreate,
         {{"name", "x"}},
         RoomError::NotSignedIn},
        {"a second sign-in",
         Everyone,
         A,
         MessageKind::RoomSignIn,
         {{"ticket", "THT1"}},
         RoomError::AlreadySignedIn},
        {"a ticket that is not one",
         Everyone,
         D,
         MessageKind::RoomSignIn,
         {{"ticket", "hello"}},
         RoomError::BadTicket},
        {"a ticket another key signed",
         Everyone,
         D,
         MessageKind::RoomSignIn,
         {{"ticket", net::TicketSigner::Generate().Sign({"acc", "ch-d", net::UnixNow() + 60})}},
         RoomError::BadTicket},
        {"a name taken",
         [](RoomHarness& h) { Everyone(h), h.Create(A, "r"); },
         B,
         MessageKind::RoomCreate,
         {{"name", "r"}},
         RoomError::NameTaken},
        {"an empty name", Everyone, A, MessageKind::RoomCreate, {{"name", ""}}, RoomError::BadName},
        {"more than twenty players",
         Everyone,
         A,
         MessageKind::RoomCreate,
         {{"name", "r"}, {"maxPlayers", 21}},
         RoomError::BadValue},
        {"custom properties that are not a map",
         Everyone,
         A,
         MessageKind::RoomCreate,
         {{"name", "r"}, {"custom", Json::array({1})}},
         RoomError::BadValue},
        {"a room that is not there",
         Everyone,
         A,
         MessageKind::RoomJoin,
         {{"name", "x"}},
         RoomError::NoSuchRoom},
        {"a full room",
         [](RoomHarness& h) {
             // The creator takes a place itself, so with a limit of 1 the room is full as soon as
             // A has made it.
             Everyone(h), h.Create(A, "r", {{"maxPlayers", 1}});
         },
         B,
         MessageKind::RoomJoin,
         {{"name", "r"}},
         RoomError::RoomFull},
        {"a closed room",
         [](RoomHarness& h) {
             // The room has places left and a free name for B, so being closed is the one thing
             // that keeps B out.
             Everyone(h), h.Create(A, "r", {{"open", false}});
         },
         B,
         MessageKind::RoomJoin,
         {{"name", "r"}},
         RoomError::RoomClosed},
        {"a character already in the room",
         ARoomOfTwo,
         E,
         MessageKind::RoomJoin,
         {{"name", "r"}},
         RoomError::NicknameInRoom},
        {"a random join with no room", Everyone, A, MessageKind::RoomJoinRandom, Json::object(),
         RoomError::NoRoomToJoin},
        {"a random join among closed, hidden, full and own rooms",
         [](RoomHarness& h) {
             // Three different peers make the rooms, since one already in a room may not create
             // another. Each room is ruled out by its own setting: closed is not open, hidden is
             // not visible, and full has 1 of 1 players. E also shares A's character, which by
             // itself would bar it from A's room.
             Everyone(h);
             h.Create(A, "closed", {{"open", false}});
             h.Create(B, "hidden", {{"visible", false}});
             h.Create(C, "full", {{"maxPlayers", 1}});
         },
         E, MessageKind::RoomJoinRandom, Json::object(), RoomError::NoRoomToJoin},
        {"a create from inside a room",
         ARoomOfTwo,
         B,
         MessageKind::RoomCreate,
         {{"name", "s"}},
         RoomError::AlreadyInRoom},
        {"a leave outside a room", Everyone, C, MessageKind::RoomLeave, Json::object(),
         RoomError::NotInRoom},
        {"properties from one not the master",
         ARoomOfTwo,
         B,
         MessageKind::RoomSetProperties,
         {{"open", false}},
         RoomError::NotMaster},
        {"a pose that is not seven numbers",
         ARoomOfTwo,
         B,
         MessageKind::RoomCreateObject,
         {{"template", "syncCube"}, {"pose", Json::array({1, 2, 3})}},
         RoomError::BadValue},
        {"another's object destroyed",
         ARoomOfTwo,
         B,
         MessageKind::RoomDestroyObject,
         {{"object", 1}},
         RoomError::NotOwner},
        {"another's object granted",
         ARoomOfTwo,
         B,
         MessageKind::RoomGrantObject,
         {{"object", 1}, {"actor", 2}},
         RoomError::NotOwner},
        {"a grant to an actor not in the room",
         ARoomOfTwo,
         A,
         MessageKind::RoomGrantObject,
         {{"object", 1}, {"actor", 9}},
         RoomError::NoSuchActor},
        {"a non-owner's message to the others",
         ARoomOfTwo,
         B,
         MessageKind::RoomSendObject,
         {{"object", 1}, {"to", 0}, {"name", "SendBlock"}},
         RoomError::NotOwner},
        {"a non-owner's message to one actor",
         ARoomOfTwo,
         B,
         MessageKind::RoomSendObject,
         {{"object", 1}, {"to", 1}, {"actor", 1}, {"name", "SetGUID"}},
         RoomError::NotOwner},
        {"a message for an object not there",
         ARoomOfTwo,
         B,
         MessageKind::RoomSendObject,
         {{"object", 9}, {"to", 2}, {"name", "ManaBurn"}},
         RoomError::NoSuchObject},
        {"a non-owner's stream record",
         ARoomOfTwo,
         B,
         MessageKind::RoomSendStream,
         {{"records", Json::array({Json::array({1, Json::array({0.5})})})}},
         RoomError::NotOwner},
        {"a listed event without its list",
         ARoomOfTwo,
         B,
         MessageKind::RoomRaiseEvent,
         {{"code", 3}, {"to", 3}},
         RoomError::BadValue},
        {"an event to no known target",
         ARoomOfTwo,
         B,
         MessageKind::RoomRaiseEvent,
         {{"code", 3}, {"to", 7}},
         RoomError::BadValue},
        {"a server's message",
         ARoomOfTwo,
         B,
         MessageKind::RoomEvent,
         {{"sender", 1}, {"code", 3}},
         RoomError::NotARoomRequest},
    };
    for (const RefusalCase& c : cases) {
        RoomHarness h;
        c.setup(h);
        // Some setups end with a create, whose messages and lobby changes would otherwise be
        // counted in the total below.
        h.Clear();
        // Clear forgets messages but keeps the refusal counts, so the count is compared with its
        // value before the request.
        const int refusals = h.peers().refusals[c.peer];
        h.Send(c.peer, c.kind, c.body);
        // Lobby changes and waiting stream records go out on a tick. Without it, a request that
        // was refused and yet took effect could go unnoticed.
        h.service().Tick();
        EXPECT_EQ(h.Error(c.peer), c.expected) << c.what;
        EXPECT_EQ(h.peers().refusals[c.peer], refusals + 1) << c.what;
        EXPECT_EQ(h.TotalSent(), 1u) << c.what << ": only the refusal itself is sent";
    }
}

TEST(RoomService, ARequestNumberedZeroIsRefusedWithoutAnAnswer) {
    RoomHarness h;
    ARoomOfTwo(h);
    // The same kind of request as the NotOwner case, a message to the others about A's object, but
    // numbered 0. It is counted as a refusal, yet no reply is sent, since a request without a
    // number has no one waiting for it.
    h.Send(B, MessageKind::RoomSendObject, {{"object", 1}, {"to", 0}, {"name", "x"}}, 0);
    EXPECT_EQ(h.TotalSent(), 0u);
    EXPECT_EQ(h.peers().refusals[B], 1);
}

// Three actors, 1 to 3, are in the room when the master leaves. The role must pass to actor 2, and
// the right to set properties must pass with it: C is refused and B is obeyed.
TEST(RoomService, TheMasterIsTheCreatorThenTheLowestActorLeft) {
    RoomHarness h;
    Everyone(h);
    h.Create(A, "r");
    EXPECT_EQ(h.Last(A, MessageKind::RoomJoined)->Field("room")["master"], 1);
    h.Join(B, "r");
    h.Join(C, "r");
    h.Clear();
    h.Send(A, MessageKind::RoomLeave, Json::object());
    const net::Message* left = h.Last(C, MessageKind::RoomActorLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Uint("actor"), 1u);
    EXPECT_EQ(left->Uint("master"), 2u) << "the lowest actor number left, not the newest";
    h.Send(C, MessageKind::RoomSetProperties, {{"open", false}});
    EXPECT_EQ(h.Error(C), RoomError::NotMaster);
    h.Send(B, MessageKind::RoomSetProperties, {{"open", false}, {"custom", {{"k", 1}}}});
    // Error gives None when the peer has had no RoomReply as well as when the reply reports no
    // error, so this says that B was not refused.
    EXPECT_EQ(h.Error(B), RoomError::None);
    const net::Message* changed = h.Last(C, MessageKind::RoomPropertiesChanged);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->Uint("sender"), 2u);
    EXPECT_FALSE(changed->Field("open").get<bool>());
    EXPECT_EQ(changed->Field("custom"), Json({{"k", 1}}));
    // The message carries the properties as they are after the change, not the change as sent: k
    // was 1, null removes it, and what the others hear is an empty map rather than k with null.
    h.Send(B, MessageKind::RoomSetProperties, {{"custom", {{"k", nullptr}}}});
    EXPECT_EQ(h.Last(C, MessageKind::RoomPropertiesChanged)->Field("custom"), Json::object())
        << "a key set to nil goes";
}

// Uses one room to its end: first the owner of object 1 leaves, then the two who remain, after
// which the name no longer leads to a room.
TEST(RoomService, AnOwnersObjectsAndCachedEventsGoWithItAndTheLastOneOutEndsTheRoom) {
    RoomHarness h;
    ARoomOfTwo(h);
    // One cached event from each actor, with different codes: 5 from A, who will leave, and 6 from
    // B, who stays. The codes tell later which of them the cache kept.
    h.Send(A, MessageKind::RoomRaiseEvent, {{"code", 5}, {"to", 0}, {"cache", true}});
    h.Send(B, MessageKind::RoomRaiseEvent, {{"code", 6}, {"to", 0}, {"cache", true}});
    h.Clear();
    h.Send(A, MessageKind::RoomLeave, Json::object());
    // Exactly two messages, and in this order, so B can drop object 1 while its owner is still a
    // known actor.
    ASSERT_EQ(h.peers().sent[B].size(), 2u);
    EXPECT_EQ(h.peers().sent[B][0].message.kind, MessageKind::RoomObjectDestroyed)
        << "the objects go before their owner";
    EXPECT_EQ(h.peers().sent[B][1].message.kind, MessageKind::RoomActorLeft);
    // A new joiner is the way to see the room's stored state, as it is sent the objects and the
    // cached events that are left.
    h.Join(C, "r");
    // A copy, so it does not depend on C's recorded messages, to which later sends may append.
    const Json room = h.Last(C, MessageKind::RoomJoined)->Field("room");
    EXPECT_EQ(room["objects"], Json::array());
    ASSERT_EQ(room["events"].size(), 1u) << "only the staying sender's cached event";
    EXPECT_EQ(room["events"][0]["code"], 6);
    // B and C were the last two. The room ends with the second leave, and A, which is in no room
    // by now, is told NoSuchRoom.
    h.Send(B, MessageKind::RoomLeave, Json::object());
    h.Send(C, MessageKind::RoomLeave, Json::object());
    EXPECT_EQ(h.service().roomCount(), 0u);
    h.Send(A, MessageKind::RoomJoin, {{"name", "r"}});
    EXPECT_EQ(h.Error(A), RoomError::NoSuchRoom);
}

// Ownership is tested from both sides of the grant: what A may no longer do, what B may do
// instead, and that the object outlives its maker's stay in the room.
TEST(RoomService, AGrantPassesOwnershipAndTheOldOwnerLosesIt) {
    RoomHarness h;
    ARoomOfTwo(h);
    h.Join(C, "r");
    h.Send(A, MessageKind::RoomGrantObject, {{"object", 1}, {"actor", 2}});
    EXPECT_EQ(h.Error(A), RoomError::None);
    // Read at C, who is neither the old nor the new owner, to show that the whole room is told.
    // The sender is the actor who granted, the owner the one who received.
    const net::Message* owner = h.Last(C, MessageKind::RoomObjectOwner);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->Uint("owner"), 2u);
    EXPECT_EQ(owner->Uint("sender"), 1u);
    h.Clear();
    h.Send(A, MessageKind::RoomSendObject, {{"object", 1}, {"to", 0}, {"name", "SendBlock"}});
    EXPECT_EQ(h.Error(A), RoomError::NotOwner);
    h.Send(B, MessageKind::RoomSendObject, {{"object", 1}, {"to", 0}, {"name", "SendBlock"}});
    // The same request that was refused to A is accepted from B. It reaches the two others and not
    // B itself.
    EXPECT_EQ(h.Receivers(MessageKind::RoomObjectMessage), (std::set<PeerId>{A, C}));
    h.Send(A, MessageKind::RoomLeave, Json::object());
    // Removes earlier replies, so the check below speaks of the destroy alone. Had the object gone
    // with A, the answer would be NoSuchObject.
    h.Clear();
    h.Send(B, MessageKind::RoomDestroyObject, {{"object", 1}});
    EXPECT_EQ(h.Error(B), RoomError::None) << "the granted object stayed when its maker left";
}

// For each way to address a message, checks the exact set of peers that hear it, that each hears
// it once, and that it carries the sender's actor number and goes out on the channel that suits
// its reliability.
TEST(RoomService, MessagesAndEventsReachTheirTargetsStampedWithTheirSender) {
    struct Case {
        const char* what;
        PeerId from;
        MessageKind kind;
        Json body;
        std::set<PeerId> receivers;
    };
    // A (actor 1, master, owner of object 1), B (2), C (3).
    const std::vector<Case> cases = {
        {"the owner to the others",
         A,
         MessageKind::RoomSendObject,
         {{"object", 1}, {"to", 0}, {"name", "n"}},
         {B, C}},
        {"the owner to one actor",
         A,
         MessageKind::RoomSendObject,
         {{"object", 1}, {"to", 1}, {"actor", 3}, {"name", "n"}},
         {C}},
        {"anyone to the owner",
         B,
         MessageKind::RoomSendObject,
         {{"object", 1}, {"to", 2}, {"name", "n"}, {"reliable", false}},
         {A}},
        {"an event to the others",
         B,
         MessageKind::RoomRaiseEvent,
         {{"code", 1}, {"to", 0}},
         {A, C}},
        {"an event to all", B, MessageKind::RoomRaiseEvent, {{"code", 1}, {"to", 1}}, {A, B, C}},
        {"an event to the master", C, MessageKind::RoomRaiseEvent, {{"code", 1}, {"to", 2}}, {A}},
        {"an event to listed actors, strangers and twice-listed ones once",
         B,
         MessageKind::RoomRaiseEvent,
         {{"code", 1}, {"to", 3}, {"actors", Json::array({3, 99, 1, 3})}},
         {A, C}},
    };
    for (const Case& c : cases) {
        RoomHarness h;
        ARoomOfTwo(h);
        h.Join(C, "r");
        h.Clear();
        h.Send(c.from, c.kind, c.body);
        // A request comes out under another kind than it went in: RoomSendObject is heard as
        // RoomObjectMessage, RoomRaiseEvent as RoomEvent.
        const MessageKind heard = c.kind == MessageKind::RoomSendObject
                                      ? MessageKind::RoomObjectMessage
                                      : MessageKind::RoomEvent;
        EXPECT_EQ(h.Receivers(heard), c.receivers) << c.what;
        for (PeerId p : c.receivers) {
            const std::vector<testing::Sent> got = h.Of(p, heard);
            // This is what catches a repeated delivery, as the set above cannot. For the list 3,
            // 99, 1, 3 it means one event for C despite the two mentions, one for A, and nothing
            // for the unknown 99.
            ASSERT_EQ(got.size(), 1u) << c.what;
            // The sender is an actor number and from is a peer id; they can be compared because A,
            // B and C joined in that order.
            EXPECT_EQ(got[0].message.Uint("sender"), c.from) << c.what;
            // The one case that has the key sets it to false, so its presence is enough to tell.
            // Without the key a message is reliable and uses the push channel; with it, the stream
            // channel.
            const bool reliable = !c.body.contains("reliable");
            EXPECT_EQ(got[0].reliable, reliable) << c.what;
            EXPECT_EQ(got[0].channel, reliable ? net::kPushChannel : net::kStreamChannel) << c.what;
        }
    }
}

// The service must pass on data and args unchanged whether the server in front of it kept those
// fields as raw bytes or decoded them. Both forms are sent for an event and for an object message,
// and B must read the same values.
TEST(RoomService, WhatIsPassedOnArrivesAsItWasSentRawOrAsValues) {
    // Mixes null, a fraction, a negative number, text and a map with a list inside, so that a loss
    // of type or nesting on the way shows up.
    const Json data = Json::array({nullptr, 1.5, -3, "t", {{"k", Json::array({true})}}});
    const net::Message sends[] = {
        {MessageKind::RoomRaiseEvent, 7, {{"code", 4u}, {"to", 0u}, {"data", data}}},
        {MessageKind::RoomSendObject,
         7,
         {{"object", 1u}, {"to", 0u}, {"name", "n"}, {"args", data}}},
    };
    for (const bool raw : {true, false})
        for (const net::Message& sent : sends) {
            RoomHarness h;
            ARoomOfTwo(h);
            h.Clear();
            if (raw)
                h.Send(A, sent.kind, sent.body);
            else
                h.service().Received(A, net::Message(sent));  // as a server that keeps none raw
            const bool event = sent.kind == MessageKind::RoomRaiseEvent;
            const net::Message* got =
                h.Last(B, event ? MessageKind::RoomEvent : MessageKind::RoomObjectMessage);
            ASSERT_TRUE(got) << raw;
            EXPECT_EQ(got->Field(event ? "data" : "args"), data) << raw;
            EXPECT_EQ(got->Uint("sender"), 1u) << raw;
        }
}

// Builds a room with something of each kind in it, then lets C join late and reads the room from
// that single message.
TEST(RoomService, AJoinerGetsTheWholeRoomInOneMessage) {
    RoomHarness h;
    Everyone(h);
    h.Create(A, "r", {{"custom", {{"boss", 2}}}});
    h.Join(B, "r");
    h.MakeObject(A, "syncCube");
    h.MakeObject(B, "syncCubeMOB");
    h.Send(B, MessageKind::RoomRaiseEvent,
           {{"code", 9}, {"to", 1}, {"cache", true}, {"data", Json::array({1, "two"})}});
    // Hiding the room takes it off the lobby list but does not close it: C can still join below,
    // by name.
    h.Send(A, MessageKind::RoomSetProperties, {{"visible", false}});
    h.Clear();
    h.Join(C, "r");
    // One message in all: the objects, the cached event and the actors must be inside RoomJoined
    // and not follow it separately.
    ASSERT_EQ(h.peers().sent[C].size(), 1u);
    const Json room = h.Last(C, MessageKind::RoomJoined)->Field("room");
    EXPECT_EQ(room["name"], "r");
    // The joiner's own number. C is also in the list of actors it receives, so the list describes
    // the room with C already in it.
    EXPECT_EQ(room["actor"], 3);
    EXPECT_EQ(room["master"], 1);
    EXPECT_EQ(room["visible"], false);
    EXPECT_EQ(room["custom"], Json({{"boss", 2}}));
    EXPECT_EQ(room["actors"], Json::parse(R"([{"actor":1,"nickname":"ch-a"},
        {"actor":2,"nickname":"ch-b"},{"actor":3,"nickname":"ch-c"}])"));
    ASSERT_EQ(room["objects"].size(), 2u);
    // Objects come in the order they were made: A's syncCube is at index 0, B's syncCubeMOB at
    // index 1.
    EXPECT_EQ(room["objects"][1]["template"], "syncCubeMOB");
    EXPECT_EQ(room["objects"][1]["owner"], 2);
    EXPECT_EQ(room["objects"][0]["pose"], Json::array({1, 2, 3, 0, 0, 0, 1}));
    EXPECT_EQ(room["events"], Json::parse(R"([{"sender":2,"code":9,"data":[1,"two"]}])"));
    EXPECT_EQ(h.Last(A, MessageKind::RoomActorEntered)->Text("nickname"), "ch-c");
}

// Sends three records within one tick and steps the service's clock by hand. The first goes out at
// once, the second waits, the third replaces it, and the next tick sends the third.
TEST(RoomService, StreamRecordsGoAtMostOnceATickAndTheLatestWaitingOneWins) {
    // Ticks count from the service's start, which the test cannot see: t0 falls as far
    // into its tick as the setup took (tens of ms under the sanitizers), so a tick long
    // beside that keeps t0 + 10 ms inside t0's tick.
    RoomLimits limits;
    limits.streamTick = std::chrono::milliseconds(1000);
    RoomHarness h(limits);
    ARoomOfTwo(h);
    // Placed a second ahead of the real clock, so the times passed to Tick below run forward from
    // the service's start.
    const auto t0 = RoomService::Clock::now() + std::chrono::seconds(1);
    h.service().Tick(t0);
    // A record is a pair of object id and data, here object 1 with the list [x]. That is why the
    // checks read [0][1][0]: first record, its data, first value. The request number 0 asks for no
    // answer.
    auto record = [&](double x) {
        h.Send(A, MessageKind::RoomSendStream,
               {{"records", Json::array({Json::array({1, Json::array({x})})})}}, 0);
    };
    record(1);
    record(2);
    record(3);
    std::vector<testing::Sent> got = h.Of(B, MessageKind::RoomStreamRecords);
    ASSERT_EQ(got.size(), 1u) << "one a tick";
    EXPECT_EQ(got[0].message.Field("records")[0][1][0], 1.0);
    EXPECT_FALSE(got[0].reliable);
    h.service().Tick(t0 + std::chrono::milliseconds(10));
    EXPECT_EQ(h.Of(B, MessageKind::RoomStreamRecords).size(), 1u) << "still the same tick";
    // From t0 this is 1010 ms, longer than the tick of 1000 ms, so a tick boundary has been
    // crossed wherever in its tick t0 fell.
    h.service().Tick(t0 + std::chrono::milliseconds(1010));
    got = h.Of(B, MessageKind::RoomStreamRecords);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].message.Field("records")[0][1][0], 3.0) << "the latest, not the second";
    EXPECT_EQ(got[1].message.Uint("sender"), 1u);
    EXPECT_TRUE(h.Of(A, MessageKind::RoomStreamRecords).empty()) << "not back to its sender";
}

// D is the listener in the lobby and joins no room. It gets the full list on signing in, then one
// message per turn with what changed, and at last the name of the room that ended.
TEST(RoomService, TheLobbyHearsTheWholeListThenItsChanges) {
    RoomHarness fresh;
    Everyone(fresh);
    fresh.Create(A, "r1");
    fresh.Create(B, "r2", {{"visible", false}});
    // Uses up the changes made so far, so that what D hears first is the answer to its own
    // sign-in.
    fresh.service().Tick();
    // SignIn is not used, because it would clear the lobby message that the next lines read.
    fresh.Send(D, MessageKind::RoomSignIn, {{"ticket", fresh.Ticket("ch-d")}});
    const net::Message* whole = fresh.Last(D, MessageKind::RoomLobby);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->Field("whole").get<bool>());
    ASSERT_EQ(whole->Field("rooms").size(), 1u) << "hidden rooms are not listed";
    EXPECT_EQ(whole->Field("rooms")[0]["name"], "r1");
    EXPECT_EQ(whole->Field("rooms")[0]["players"], 1);

    fresh.Clear();
    // Two changes to r1 in one turn, a second player and the closing. D must get them merged into
    // one entry with the final state: 2 players and not open.
    fresh.Join(C, "r1");
    fresh.Send(A, MessageKind::RoomSetProperties, {{"open", false}});
    fresh.service().Tick();
    std::vector<testing::Sent> changes = fresh.Of(D, MessageKind::RoomLobby);
    ASSERT_EQ(changes.size(), 1u) << "one change message a turn";
    EXPECT_FALSE(changes[0].message.Field("whole").get<bool>());
    EXPECT_EQ(changes[0].message.Field("rooms")[0]["players"], 2);
    EXPECT_EQ(changes[0].message.Field("rooms")[0]["open"], false);
    EXPECT_TRUE(fresh.Of(C, MessageKind::RoomLobby).empty()) << "no lobby inside a room";

    fresh.Clear();
    fresh.Send(A, MessageKind::RoomLeave, Json::object());
    fresh.Send(C, MessageKind::RoomLeave, Json::object());
    // Read before the next tick: the whole list is sent as part of the leave, unlike the changes,
    // which wait for a tick.
    EXPECT_TRUE(fresh.Last(A, MessageKind::RoomLobby)->Field("whole").get<bool>())
        << "one who leaves hears the whole lobby again";
    // r1 ended when its last player left, and D, still in the lobby, learns this from the removed
    // names.
    fresh.service().Tick();
    EXPECT_EQ(fresh.Last(D, MessageKind::RoomLobby)->Field("removed"), Json::array({"r1"}));
}

// Left is what the service is told when a connection goes away, with no request from the peer. The
// room must be tidied the same way as for RoomLeave: the object destroyed, the actor gone and the
// role of master passed to B.
TEST(RoomService, ALeavingPeerLeavesItsRoomAsALeaveWould) {
    RoomHarness h;
    ARoomOfTwo(h);
    h.service().Left(A);
    EXPECT_EQ(h.Last(B, MessageKind::RoomObjectDestroyed)->Uint("object"), 1u);
    EXPECT_EQ(h.Last(B, MessageKind::RoomActorLeft)->Uint("master"), 2u);
    // E has A's character and would be refused with NicknameInRoom if A still counted as being in
    // the room.
    h.Send(E, MessageKind::RoomJoin, {{"name", "r"}});
    EXPECT_TRUE(h.Last(E, MessageKind::RoomJoined)) << "the character is free to come back";
}

// Fills one room to the limits on its properties, objects and cached events, adds many players
// with long names, and checks that the message holding all of it still fits one packet once
// sealed. If a limit is raised or a field is added to the room's state, this is the test that
// tells whether it still fits.
TEST(RoomService, ARoomsStateStaysWithinOnePacketAtItsLimits) {
    RoomHarness h;
    Everyone(h);
    // The two values come to 7900 characters of custom properties, and the room must still be
    // created with them.
    h.Create(A, "r", {{"custom", {{"k", std::string(4000, 'c')}, {"l", std::string(3900, 'd')}}}});
    const Json big = Json::array({std::string(1000, 'x')});
    // The default limits, which are also those the harness gives its service when none are passed,
    // so the loops below run up to the real bounds.
    RoomLimits limits;
    for (std::size_t i = 0; i < limits.maxObjectsPerRoom; ++i)
        h.Send(A, MessageKind::RoomCreateObject,
               {{"template", std::string(64, 't')},
                {"pose", Json::array({1.5, 2, 3, 0, 0, 0, 1})},
                {"data", big}});
    // One object beyond the limit. It is small, so its number and not its size is the reason for
    // the refusal.
    h.Send(A, MessageKind::RoomCreateObject,
           {{"template", "t"}, {"pose", Json::array({1, 2, 3, 0, 0, 0, 1})}});
    EXPECT_EQ(h.Error(A), RoomError::TooMany);
    // The condition is <=, so one event more than the limit is raised, and the last one has to be
    // refused.
    for (std::size_t i = 0; i <= limits.maxCachedEvents; ++i)
        h.Send(A, MessageKind::RoomRaiseEvent,
               {{"code", i}, {"to", 0}, {"cache", true}, {"data", big}});
    EXPECT_EQ(h.Error(A), RoomError::TooMany);
    // 1100 characters are too many even for an event that is not cached, while data of 1000
    // characters was accepted for the objects above.
    h.Send(A, MessageKind::RoomRaiseEvent,
           {{"code", 1}, {"to", 0}, {"data", Json::array({std::string(1100, 'x')})}});
    EXPECT_EQ(h.Error(A), RoomError::TooLarge);
    // With A this makes 19 players. The peer ids start at 100 to keep clear of those that Everyone
    // has already signed in.
    for (int i = 0; i < 18; ++i) {
        const std::string character = "character-with-a-long-name-" + std::to_string(i);
        h.SignIn(100 + i, character);
        h.Join(100 + i, "r");
    }
    // Peer 117 is the last to join (100 + 17), so its RoomJoined lists the most actors and is the
    // largest of them. SignIn clears all records, but none follows this join.
    const net::Message* joined = h.Last(117, MessageKind::RoomJoined);
    ASSERT_TRUE(joined);
    // The overhead of the sealed channel is added, because the packet limit applies to the message
    // after sealing and not to its encoding alone.
    EXPECT_LE(net::Encode(*joined).size() + net::SealedChannel::kOverhead, net::kMaxPacketBytes);
}

}  // namespace
}  // namespace engine::rooms
