// The adverts manager over the engine's recording ad service: when it requests and shows,
// what a shown video reports, notifications over repeated initialisations, and a service
// that notifies from a thread of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/recording_ad_service.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/base/application.h"

namespace tharnvale::testing {
namespace {

using engine::services::AdKind;
using engine::services::RecordingAdService;

// The application's queue, drained where the test says; it notes the thread of each post.
class PostingApplication final : public IApplication {
public:
    // Callable from another thread: the lock guards the queue, and the counter is atomic because
    // it is raised before the lock is taken.
    void DeferredInvoke(engine::Action<> action) override {
        if (std::this_thread::get_id() != main) ++offMainPosts;
        std::lock_guard lock(mutex);
        queue.push_back(std::move(action));
    }
    void AddNextState(GameStates, bool) override {}
    void RestartCurrentState() override {}
    // Takes the whole queue under the lock and runs it with the lock released. An action that
    // posts again would otherwise lock a mutex its own thread already holds. Such a new post waits
    // for the next Drain.
    void Drain() {
        std::vector<engine::Action<>> due;
        {
            std::lock_guard lock(mutex);
            due.swap(queue);
        }
        for (engine::Action<>& a : due) a();
    }
    std::thread::id main = std::this_thread::get_id();
    std::atomic<int> offMainPosts{0};
    std::mutex mutex;
    std::vector<engine::Action<>> queue;
};

// The provider lambda captures nothing, so it reaches the running test's queue through this
// pointer. The fixture's constructor must set it before the provider can be called.
PostingApplication* application = nullptr;

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        engine::Log::SetStderr(false);
        application = &app;
        previous = IApplication::SetProvider([]() -> IApplication& { return *application; });
        ads = engine.CreateObject("ads").AddComponent<AdsTPManager>();
        service = &engine.System<RecordingAdService>();
    }
    // The earlier provider goes back before the members are destroyed, so later calls through
    // IApplication do not reach this test's queue.
    ~AdsTest() override {
        IApplication::SetProvider(previous);
        engine::Log::SetStderr(true);
    }
    // Game time passes; each frame's posts run on the main thread.
    void Run(float seconds) {
        // Adding a half before the cast rounds to the nearest whole frame, so a float product just
        // below a whole number does not lose one. Run(0.6f) gives 60 frames of 0.01 seconds.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) {
            engine.Frame(0.01f);
            app.Drain();
        }
    }

    engine::Engine engine;
    PostingApplication app;
    IApplication::Provider previous = nullptr;
    AdsTPManager* ads = nullptr;
    RecordingAdService* service = nullptr;
};

TEST_F(AdsTest, AnInterstitialRequestedIsShownWhenItArrivesAndEachEntryRequestsAgain) {
    ads->InitAdsManager();
    EXPECT_EQ(service->requested(AdKind::Interstitial), 0);  // initialising requests nothing
    ads->StartInterstitialBuildShowing();
    Run(0.2f);
    ads->StartInterstitialBuildShowing();  // a second entry while the first still loads
    EXPECT_EQ(service->requested(AdKind::Interstitial), 2);
    Run(0.6f);  // the second request replaced the first: one advert, shown as it arrives
    EXPECT_EQ(service->shown(AdKind::Interstitial), 1);
    EXPECT_FALSE(ads->InterstitialdsBuilded());

    // A failed load shows nothing; the next entry asks again.
    service->settings().interstitial.loads = false;
    ads->StartInterstitialBuildShowing();
    Run(1);
    EXPECT_EQ(service->shown(AdKind::Interstitial), 1);
    EXPECT_EQ(service->requested(AdKind::Interstitial), 3);
}

TEST_F(AdsTest, AShownVideoReportsOnceByHowItEndsAndTheNextOneIsRequested) {
    ads->InitAdsManager();
    struct Case {
        bool pays;
        std::vector<bool> heard;
    };
    // The whole list of reports is compared, so a second report fails as surely as a wrong one: a
    // paying video must give exactly {true}, any other exactly {false}.
    for (const Case& c : {Case{true, {true}}, Case{false, {false}}}) {
        SCOPED_TRACE(c.pays);
        service->settings().videoPays = c.pays;
        ads->BuildVideoAds();
        EXPECT_FALSE(ads->VideoAdsBuilded());
        Run(0.6f);
        ASSERT_TRUE(ads->VideoAdsBuilded());
        // Counted after the load and before the show, so the one extra request expected below can
        // come only from the shown video.
        const int requested = service->requested(AdKind::Rewarded);
        std::vector<bool> heard;
        ads->ShowADSVideo([&](bool paid) { heard.push_back(paid); });
        EXPECT_FALSE(ads->VideoAdsBuilded());
        Run(0.1f);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(service->requested(AdKind::Rewarded), requested + 1);  // after the close
        EXPECT_FALSE(ads->VideoAdsBuilded());
        Run(0.6f);
        EXPECT_TRUE(ads->VideoAdsBuilded());
        // Uses up the video just loaded, so the next case starts with none ready, as its first
        // check expects.
        ads->ShowADSVideo([](bool) {});
        Run(0.1f);
    }
}

TEST_F(AdsTest, AVideoShownWithoutOneLoadedReportsNotPaidThroughTheQueue) {
    ads->InitAdsManager();
    std::vector<bool> heard;
    // No BuildVideoAds call came before this, so there is no video to show. The callback still
    // gets its answer, false, as an action in the queue.
    ads->ShowADSVideo([&](bool paid) { heard.push_back(paid); });
    EXPECT_TRUE(heard.empty());  // never within the call
    app.Drain();
    EXPECT_EQ(heard, std::vector<bool>{false});
    // A further second of frames and drains shows that the answer is not repeated and that no
    // video is shown late.
    Run(1);
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(service->shown(AdKind::Rewarded), 0);
}

TEST_F(AdsTest, RepeatedInitialisationsHandleEachVideoNotificationOnce) {
    for (int i = 0; i < 3; ++i) ads->InitAdsManager();
    ads->BuildVideoAds();
    Run(0.6f);
    int heard = 0;
    // The sum tells the outcomes apart: one paid report gives 1, three paid reports give 3, and a
    // single unpaid report gives 100. Only 1 means that the three initialisations left one handler
    // at work.
    ads->ShowADSVideo([&](bool paid) { heard += paid ? 1 : 100; });
    Run(0.1f);
    EXPECT_EQ(heard, 1);
    // The service itself still hears of each of the three calls; it is the manager's handling that
    // must not multiply.
    EXPECT_EQ(service->initialized(), 3);
}

TEST_F(AdsTest, NotificationsFromAWorkerThreadReachTheManagerOnTheMainThread) {
    service->settings().workerThread = true;
    ads->InitAdsManager();
    ads->BuildVideoAds();
    // Frames are run directly and not through Run, because Run drains after each frame and would
    // hide the time between a post and its effect.
    for (int i = 0; i < 60; ++i) engine.Frame(0.01f);
    // Delivered, but only posted: nothing changed off the main thread.
    EXPECT_GT(app.offMainPosts.load(), 0);
    EXPECT_FALSE(ads->VideoAdsBuilded());
    // The waiting posts run here, on the test's own thread, and only now may the manager say that
    // a video is ready.
    app.Drain();
    EXPECT_TRUE(ads->VideoAdsBuilded());
}

TEST_F(AdsTest, ANotificationArrivingAfterTheManagerIsGoneDoesNothing) {
    ads->InitAdsManager();
    ads->BuildVideoAds();
    // Again no drain, so the notification is still in the queue when the manager's object is
    // destroyed.
    for (int i = 0; i < 60; ++i) engine.Frame(0.01f);
    engine.Destroy(&ads->gameObject());
    engine.Frame(0.01f);
    app.Drain();  // the posted Loaded finds no manager
    // There is no state left to check: the test passes if the drain above returns normally.
    SUCCEED();
}

TEST(AdSettingsTest, AFileThatDoesNotParseIsOneErrorNamingTheFieldAndTheDefaultsApply) {
    struct Case {
        const char* text;
        // Text the error must contain: the dotted path of the bad field, or the general phrase
        // when the text is not JSON at all.
        const char* field;
    };
    const Case cases[] = {
        {"{", "does not parse"},
        {R"({"rewarded": {"delay": -1}})", "rewarded.delay"},
        {R"({"interstitial": {"load": "maybe"}})", "interstitial.load"},
        {R"({"interstitial": {"end": "reward"}})", "interstitial.end"},
        {R"({"thread": 3})", "thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const engine::services::AdSettings s =
            engine::services::ReadAdSettings(c.text, "/p/ads.json", &error);
        EXPECT_NE(error.find("/p/ads.json"), std::string::npos);
        EXPECT_NE(error.find(c.field), std::string::npos);
        // The bad value must not leak into the result: with a delay of -1 in the file, the delay
        // read is still the default 0.5.
        EXPECT_TRUE(s.rewarded.loads);
        EXPECT_FLOAT_EQ(s.rewarded.delay, 0.5f);
        EXPECT_TRUE(s.videoPays);
    }
    // A valid file leaves the error empty. Each field it names takes effect, with "closed" read as
    // a video that does not pay, and the interstitial, which it leaves out, keeps its default.
    std::string error;
    const engine::services::AdSettings s = engine::services::ReadAdSettings(
        R"({"rewarded": {"load": "failed", "delay": 2, "end": "closed"}, "thread": "worker"})",
        "ads.json", &error);
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(s.rewarded.loads);
    EXPECT_FLOAT_EQ(s.rewarded.delay, 2);
    EXPECT_FALSE(s.videoPays);
    EXPECT_TRUE(s.workerThread);
    EXPECT_TRUE(s.interstitial.loads);
}

}  // namespace
}  // namespace tharnvale::testing
