// A store that loses its feed of changes ends the listeners attached before the loss, each
// once with the cause, and no other: not one taken off already, not one attached after.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "db_fixture.h"
#include "forwarding_tree_backend.h"

namespace engine::db::testing {
namespace {

using namespace std::chrono_literals;

// The embedded store, whose feed the test can cut.
class CuttableFeed final : public engine::db::ForwardingTreeBackend {
public:
    using ForwardingTreeBackend::ForwardingTreeBackend;
    void Cut(const std::string& why) {
        std::lock_guard lock(mutex_);
        ++losses_.count;
        losses_.why = DbStatus::Fail(DbError::Storage, why);
    }

    FeedLosses ChangeFeedLosses() override {
        std::lock_guard lock(mutex_);
        return losses_;
    }

private:
    std::mutex mutex_;
    FeedLosses losses_;
};

TEST(FeedLoss, EndsTheListenersAttachedBeforeItOnceWithItsCause) {
    TempDir dir;
    auto feed = std::make_shared<CuttableFeed>(OpenStore(dir.path() / "tree.sqlite3"));
    TreeClient client(feed);
    Sync db(client);
    db.SignInNewAccount("me");

    std::atomic<int> keptEnded{0}, removedEnded{0};
    std::promise<DbStatus> ended;
    std::promise<void> attached, removedAttached;
    client.Listen(
        "a", TreeClient::ListenKind::Value, [](const Snapshot&) {},
        [&](const DbStatus&) { attached.set_value(); },
        [&](const DbStatus& s) {
            if (++keptEnded == 1) ended.set_value(s);
        });
    const auto removed = client.Listen(
        "b", TreeClient::ListenKind::Value, [](const Snapshot&) {},
        [&](const DbStatus&) { removedAttached.set_value(); },
        [&](const DbStatus&) { ++removedEnded; });
    attached.get_future().wait();
    removedAttached.get_future().wait();
    client.Unlisten(removed);

    feed->Cut("the feed was cut");
    auto end = ended.get_future();
    ASSERT_EQ(end.wait_for(5s), std::future_status::ready) << "the listener never ended";
    const DbStatus why = end.get();
    EXPECT_EQ(why.error, DbError::Storage);
    EXPECT_EQ(why.detail, "the feed was cut");

    // Attached after the loss: it hears writes and is not ended by the loss it came after.
    std::future<void> heard = db.ListenUntil("a", "later");
    ASSERT_TRUE(db.Set("a", "later").ok());
    EXPECT_EQ(heard.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(keptEnded.load(), 1);
    EXPECT_EQ(removedEnded.load(), 0);
}

}  // namespace
}  // namespace engine::db::testing
