#pragma once
// A started application over a fresh profile with the game's database in it, and a pump
// that runs frames until an answer arrives (answers come from the database's worker).

#include <chrono>
#include <thread>

#include "../app/app_test_support.h"
#include "game/online/online_database.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/user_authorization.h"

namespace tharnvale::testing {

class OnlineTest : public AppTest {
protected:
    void SetUp() override {
        StartApp();
        UserAuthorization::CurrentGUID.clear();
        std::string error;
        store = OpenGameDatabase(profile.path() / "realtime.sqlite3", &error);
        ASSERT_TRUE(store) << error;
        Db().SetDatabase(store);
    }
    RealtimeDbProcessor& Db() { return Singleton<RealtimeDbProcessor>::Current(); }

    // Frames until `done`, for at least `frames` frames and at most 20 seconds: the
    // database's worker answers in its own time, and a loaded machine (the sign-in's slow
    // verifier, parallel tests) can take far longer than a quiet one.
    template <class Done>
    bool PumpUntil(Done done, int frames = 400) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool Disconnected() { return app->currentGameState() == GameStates::DisconnectState; }

    std::shared_ptr<engine::db::ITreeBackend> store;
};

}  // namespace tharnvale::testing
