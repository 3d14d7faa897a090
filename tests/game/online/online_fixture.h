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

    template <class Done>
    bool PumpUntil(Done done, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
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
