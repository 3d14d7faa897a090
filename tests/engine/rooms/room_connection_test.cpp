// The room connection in the engine's frame: nothing connects until asked, and once asked
// the notifications reach the listeners on the main thread as frames run.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/rooms/room_connection.h"
#include "local_room_server.h"
#include "tests/engine/db/db_fixture.h"

namespace engine::rooms {
namespace {

using namespace std::chrono_literals;

// Runs the connection through engine frames instead of polling a client directly. The listener
// does part of the work: hearing Connected, it creates the room, and the JoinedRoom that follows
// is what the first loop waits for.
TEST(RoomConnection, ListenersHearTheRoomOnTheMainThreadAsFramesRun) {
    testing::LocalRoomServer server;
    Engine engine;
    RoomConnection& rooms = engine.System<RoomConnection>();
    EXPECT_FALSE(rooms.client()) << "nothing connects before the game asks";
    std::vector<RoomNotice> heard;
    const auto main = std::this_thread::get_id();
    // Registered before Connect, so that the very first notice is heard too.
    const int id = rooms.Listen([&](const RoomNotification& n) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        heard.push_back(n.kind);
        if (n.kind == RoomNotice::Connected) rooms.client()->CreateRoom("r");
    });
    rooms.Connect(server.Settings("ch-a"));
    // One deadline of five seconds covers both loops; if it passes, they end and the checks after
    // them fail.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::find(heard.begin(), heard.end(), RoomNotice::JoinedRoom) == heard.end() &&
           std::chrono::steady_clock::now() < deadline) {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_NE(std::find(heard.begin(), heard.end(), RoomNotice::JoinedRoom), heard.end());
    EXPECT_EQ(heard.front(), RoomNotice::Connected);
    rooms.Disconnect();
    // heard cannot be empty here, since JoinedRoom was found in it, so back() is valid. The notice
    // of the disconnect also needs frames to be delivered.
    while (heard.back() != RoomNotice::Disconnected &&
           std::chrono::steady_clock::now() < deadline) {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(heard.back(), RoomNotice::Disconnected);
    EXPECT_FALSE(rooms.client());
    // The listener holds references to heard and main, which are declared after engine and so are
    // destroyed before it. Unlistening here means the engine is not left with a callback into dead
    // locals.
    rooms.Unlisten(id);
}

// Connect with a ticket takes the server and the key file from the engine's options. When one of
// them is unusable it returns false, leaves no client behind, and its error names the option or
// the file to look at.
TEST(RoomConnection, TheRunsServerAndKeyAreNeededAndNamed) {
    db::testing::TempDir dir;
    struct Case {
        const char* what;
        std::string server, key;
        const char* error;
    };
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a case reads it. none.pub is deliberately not written.
    std::ofstream(dir.path() / "bad.pub") << "not a key\n";
    const Case cases[] = {
        {"no room server", "", "", "--room-server"},
        {"no key file", "127.0.0.1:7001", (dir.path() / "none.pub").string(), "none.pub"},
        {"a key file that holds no key", "127.0.0.1:7001", (dir.path() / "bad.pub").string(),
         "bad.pub"},
    };
    for (const Case& c : cases) {
        EngineOptions options;
        options.roomServer = c.server;
        options.serverKeyPath = c.key;
        // The options are handed over at construction, so each case needs an engine of its own.
        Engine engine(options);
        std::string error;
        EXPECT_FALSE(engine.System<RoomConnection>().Connect("THT1", &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(engine.System<RoomConnection>().client()) << c.what;
    }
}

}  // namespace
}  // namespace engine::rooms
