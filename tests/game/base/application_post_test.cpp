#include "game/base/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tharnvale {
namespace {

class CountingApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        ++posted;
        action();
    }
    void AddNextState(GameStates, bool) override {}
    void RestartCurrentState() override {}
    std::atomic<int> posted{0};
};

// A worker's post never looks the application object up (which may create one, on the main
// thread only): it reaches the object the main thread opened, and is dropped when none is.
TEST(ApplicationPost, ReachesOnlyTheOpenApplicationAndIsDroppedAfterItCloses) {
    const IApplication::Provider previous = IApplication::SetProvider([]() -> IApplication& {
        ADD_FAILURE() << "a post looked the application object up";
        static CountingApplication fallback;
        return fallback;
    });
    CountingApplication app;
    int ran = 0;
    EXPECT_FALSE(IApplication::Post([&] { ++ran; })) << "before start-up";
    IApplication::Open(app);
    EXPECT_TRUE(IApplication::Post([&] { ++ran; }));
    EXPECT_EQ(ran, 1);

    // Posts racing the close: each is delivered whole before Close returns, or dropped.
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread worker([&] {
        while (!stop.load())
            if (IApplication::Post([] {})) ++delivered;
    });
    while (delivered.load() < 100) std::this_thread::yield();
    IApplication::Close(app);
    const int atClose = app.posted.load();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    stop.store(true);
    worker.join();
    EXPECT_EQ(app.posted.load(), atClose) << "nothing reaches a closed application";
    EXPECT_FALSE(IApplication::Post([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    IApplication::SetProvider(previous);
}

}  // namespace
}  // namespace tharnvale
