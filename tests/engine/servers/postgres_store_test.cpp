// The PostgreSQL store under what only a shared database brings: writers in other
// processes deciding on the same records at once, and the loss of the connection that
// hears their commits.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "engine/db/postgres_tree_backend.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/db/tree_client.h"
#include "engine/db/tree_service.h"
#include "engine/net/net_server.h"
#include "postgres_cluster.h"
#include "server_process.h"
#include "tests/engine/db/db_fixture.h"
#include "tests/engine/db/forwarding_tree_backend.h"

namespace engine::db {
namespace {

using namespace std::chrono_literals;
using engine::testing::PostgresCluster;
using testing::Sync;
using testing::TempDir;

// A claim and a name of the same key exclude each other: each may be written only while the
// other is absent. "hold" is free for all.
constexpr const char* kExclusiveRules = R"({"rules": [
  {"path": "claims/$n", "read": ["anyone"], "write": ["absent:names/$n"]},
  {"path": "names/$n", "read": ["anyone"], "write": ["absent:claims/$n"]},
  {"path": "hold", "read": ["anyone"], "write": ["anyone"]}]})";

class Connection {
public:
    explicit Connection(const std::string& conninfo) : db_(PQconnectdb(conninfo.c_str())) {}
    ~Connection() { PQfinish(db_); }
    // The first column of the first row ("" when none); the test fails on an error.
    std::string Query(const std::string& sql) {
        PGresult* r = PQexec(db_, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << sql << ": " << PQerrorMessage(db_);
        std::string out = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return out;
    }
    // Waits until at least `count` lock requests wait in the database; false past `limit`.
    bool WaitForWaiters(int count, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (std::stoi(Query("SELECT count(*) FROM pg_locks WHERE NOT granted")) >= count)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

private:
    PGconn* db_;
};

class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresCluster* cluster = nullptr;
        THARNVALE_NEED_POSTGRES(cluster);
        cluster_ = cluster;
        conninfo_ = cluster->FreshDatabase();
    }
    std::shared_ptr<PostgresTreeBackend> Open(
        const char* rules, const nlohmann::json& seed,
        std::size_t lanes = PostgresTreeBackend::kUpdateLanes) {
        std::string error;
        auto parsed = AccessRules::Parse(nlohmann::json::parse(rules), &error);
        EXPECT_TRUE(parsed) << error;
        std::shared_ptr<PostgresTreeBackend> store =
            PostgresTreeBackend::Open(conninfo_, *parsed, seed, &error, lanes);
        EXPECT_TRUE(store) << error;
        return store;
    }
    PostgresCluster* cluster_ = nullptr;
    std::string conninfo_;
};

// Two server processes decide on one key at once: the first has passed its check and is held
// up in its write (a row it rewrites is locked by the test) while the second checks. What the
// first's rules read must stay locked until it commits, so the second, deciding after it,
// sees the claim and is refused.
TEST_F(PostgresStoreTest, WhatTheRulesReadHoldsUntilTheWriteCommits) {
    auto first = Open(kExclusiveRules, {{"hold", {{"a", 1}}}});
    auto second = Open(kExclusiveRules, {});
    const SessionId one = first->OpenSession(), two = second->OpenSession();

    Connection test(conninfo_);
    test.Query("BEGIN");
    test.Query("SELECT 1 FROM tharnvale_nodes WHERE path = 'hold/a' FOR UPDATE");
    auto claim = std::async(std::launch::async, [&] {
        return first->Update(one, {{{"claims", "x"}, 1}, {{"hold", "a"}, 2}});
    });
    ASSERT_TRUE(test.WaitForWaiters(1, 10s)) << "the first write never reached the held row";
    auto name = std::async(std::launch::async, [&] {
        return second->Update(two, {{{"names", "x"}, 1}});
    });
    // The second either finishes (nothing held it) or waits for the first's locks.
    if (name.wait_for(2s) != std::future_status::ready) test.WaitForWaiters(2, 5s);
    test.Query("COMMIT");

    const DbStatus claimed = claim.get(), named = name.get();
    EXPECT_TRUE(claimed.ok()) << claimed.ToString();
    EXPECT_EQ(named.error, DbError::Denied) << named.ToString();
    EXPECT_FALSE(first->Get(one, {"claims", "x"}).value.is_null() &&
                 !first->Get(one, {"names", "x"}).value.is_null())
        << "both of two exclusive keys were written";
}

// Updates run together (none depending on another) answer each for itself, in order: one refused or
// malformed takes nothing of the others with it, and the one whose rules read the tree is still
// decided.
TEST_F(PostgresStoreTest, UpdatesRunTogetherAnswerEachForItself) {
    auto store = Open(kExclusiveRules, {{"names", {{"taken", 1}}}});
    const SessionId session = store->OpenSession();
    using Update = ITreeBackend::SessionUpdate;
    const std::vector<Update> updates = {
        {session, {{{"hold", "a"}, 1}}},
        {session, {{{"claims", "taken"}, 1}}},  // its name exists: refused
        {session, {{{"claims", "free"}, 1}}},
        {session, {{{"hold", "b"}, nlohmann::json::array({1})}}},  // no arrays in the tree
        {session + 100, {{{"hold", "c"}, 1}}},
        {session, {{{"hold", "w"}, {{"d", {{"e", 2}}}, {"f", "g"}}}}},
    };
    const std::vector<DbError> expected = {DbError::None,     DbError::Denied,  DbError::None,
                                           DbError::BadValue, DbError::Offline, DbError::None};
    const std::vector<DbStatus> answers = store->UpdateEach(updates);
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(answers[i].error, expected[i]) << i << ": " << answers[i].ToString();
    EXPECT_EQ(store->Get(session, {"claims", "free"}).value, 1);
    EXPECT_TRUE(store->Get(session, {"claims", "taken"}).value.is_null());
    EXPECT_EQ(store->Get(session, {"hold"}).value,
              (nlohmann::json{{"a", 1}, {"w", {{"d", {{"e", 2}}}, {"f", "g"}}}}));

    // One that the database itself refuses (jsonb holds no NUL) fails alone.
    const std::vector<DbStatus> again = store->UpdateEach({
        {session, {{{"hold", "x"}, 1}}},
        {session, {{{"hold", "y"}, std::string("a\0b", 3)}}},
        {session, {{{"hold", "z"}, 2}}},
    });
    ASSERT_EQ(again.size(), 3u);
    EXPECT_TRUE(again[0].ok()) << again[0].ToString();
    EXPECT_EQ(again[1].error, DbError::Storage) << again[1].ToString();
    EXPECT_TRUE(again[2].ok()) << again[2].ToString();
    EXPECT_EQ(store->Get(session, {"hold", "x"}).value, 1);
    EXPECT_TRUE(store->Get(session, {"hold", "y"}).value.is_null());
    EXPECT_EQ(store->Get(session, {"hold", "z"}).value, 2);
}

// A turn's updates land as if made one after another, whether they touch one another's
// nodes (made in order) or not (made all at once): a leaf written again in place, an object
// over a leaf and a leaf over an object, a removal, and a later update replacing or writing
// inside what an earlier one of the same turn wrote.
TEST_F(PostgresStoreTest, ATurnsUpdatesLandAsIfMadeOneAfterAnother) {
    using Update = ITreeBackend::SessionUpdate;
    const nlohmann::json seed = {
        {"hold", {{"leaf", 1}, {"obj", {{"a", 1}, {"b", {{"c", 2}}}}}, {"gone", {{"x", 1}}}}}};
    struct Case {
        const char* name;
        std::vector<std::vector<TreeWrite>> turn;
        nlohmann::json hold;
    };
    const std::vector<Case> cases = {
        {"apart: in place, object over leaf, leaf over object, removal",
         {{{{"hold", "leaf"}, 5}},
          {{{"hold", "obj", "a"}, {{"d", 3}}}},
          {{{"hold", "obj", "b"}, "s"}},
          {{{"hold", "gone"}, nullptr}},
          {{{"hold", "new", "deep"}, 7}}},
         {{"leaf", 5}, {"obj", {{"a", {{"d", 3}}}, {"b", "s"}}}, {"new", {{"deep", 7}}}}},
        {"apart: an object's leaves written again, one dropped; a write under a leaf",
         {{{{"hold", "obj"}, {{"a", 9}, {"e", 4}}}}, {{{"hold", "leaf", "f"}, 1}}},
         {{"leaf", {{"f", 1}}}, {"obj", {{"a", 9}, {"e", 4}}}, {"gone", {{"x", 1}}}}},
        {"in order: a later update writes inside an earlier one's node",
         {{{{"hold", "obj"}, {{"a", 2}}}}, {{{"hold", "obj", "b"}, 3}}},
         {{"leaf", 1}, {"obj", {{"a", 2}, {"b", 3}}}, {"gone", {{"x", 1}}}}},
        {"in order: a later update replaces an earlier one's node and the leaf above it",
         {{{{"hold", "leaf", "in"}, 2}},
          {{{"hold", "leaf"}, 8}},
          {{{"hold", "obj", "a"}, 4}},
          {{{"hold", "obj"}, nullptr}}},
         {{"leaf", 8}, {"gone", {{"x", 1}}}}},
        {"in order: the same leaf twice, the later wins",
         {{{{"hold", "leaf"}, 2}}, {{{"hold", "leaf"}, 3}}},
         {{"leaf", 3}, {"obj", {{"a", 1}, {"b", {{"c", 2}}}}}, {"gone", {{"x", 1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conninfo_ = cluster_->FreshDatabase();
        auto store = Open(kExclusiveRules, seed);
        const SessionId session = store->OpenSession();
        std::vector<Update> updates;
        for (const std::vector<TreeWrite>& writes : c.turn) updates.push_back({session, writes});
        for (const DbStatus& answer : store->UpdateEach(updates))
            EXPECT_TRUE(answer.ok()) << answer.ToString();
        EXPECT_EQ(store->Get(session, {"hold"}).value, c.hold);
        // One row a leaf and nothing more: a stale leaf above or below a written node
        // would be hidden by the read, which builds the node from its rows.
        std::vector<std::string> leaves;
        std::function<void(const std::string&, const nlohmann::json&)> flatten =
            [&](const std::string& at, const nlohmann::json& v) {
                if (!v.is_object()) return leaves.push_back(at);
                for (auto it = v.begin(); it != v.end(); ++it) flatten(at + "/" + it.key(), *it);
            };
        flatten("hold", c.hold);
        std::sort(leaves.begin(), leaves.end());
        std::string expected;
        for (const std::string& leaf : leaves) expected += (expected.empty() ? "" : ",") + leaf;
        EXPECT_EQ(Connection(conninfo_).Query("SELECT string_agg(path, ',' ORDER BY path) FROM "
                                              "tharnvale_nodes WHERE path LIKE 'hold%'"),
                  expected);
    }
}

// Each commit moves the count of changes once, so its clients are told of it once: this
// store's own when it is made (its notification coming back is not a second change), another
// store's when its notification arrives.
TEST_F(PostgresStoreTest, EachCommitMovesTheChangeCountOnce) {
    auto mine = Open(kExclusiveRules, {});
    auto other = Open(kExclusiveRules, {});
    const SessionId session = mine->OpenSession(), theirs = other->OpenSession();
    // Until `mine` has heard every notification sent so far (one of `other`'s marks it).
    auto settled = [&] {
        const std::uint64_t before = mine->ChangeCount();
        EXPECT_TRUE(other->Update(theirs, {{{"hold", "mark"}, 1}}).ok());
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (mine->ChangeCount() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return mine->ChangeCount();
    };
    const std::uint64_t start = settled();
    ASSERT_TRUE(mine->Update(session, {{{"hold", "a"}, 1}}).ok());
    EXPECT_EQ(mine->ChangeCount(), start + 1);
    ASSERT_TRUE(mine->UpdateEach({{session, {{{"hold", "b"}, 1}}}, {session, {{{"hold", "c"}, 1}}}})
                    .front()
                    .ok());
    EXPECT_EQ(mine->ChangeCount(), start + 2);
    EXPECT_EQ(settled(), start + 3);
}

// Keys may hold what array and text literals quote: they are stored and locked as they are.
TEST_F(PostgresStoreTest, KeysWithQuotesBackslashesAndBracesAreKeptAsTheyAre) {
    auto store = Open(kExclusiveRules, {});
    const SessionId session = store->OpenSession();
    const nlohmann::json value = {
        {"a\"b", 1}, {"c\\d", 2}, {"e,f", 3}, {"{g}", 4}, {"h'i", {{"\\\"", "x"}}}};
    ASSERT_TRUE(store->Update(session, {{{"hold", "q\"\\{,}"}, value}}).ok());
    EXPECT_EQ(store->Get(session, {"hold", "q\"\\{,}"}).value, value);
    ASSERT_TRUE(store->Update(session, {{{"hold", "q\"\\{,}", "c\\d"}, nullptr}}).ok());
    EXPECT_FALSE(store->Get(session, {"hold", "q\"\\{,}"}).value.contains("c\\d"));
}

// Through a server: the connection that hears PostgreSQL's notifications is cut. Its
// clients' listeners cannot know what they missed, so they end with the cause; a listener
// attached afterwards hears writes again.
TEST_F(PostgresStoreTest, ALostListeningConnectionEndsTheListenersWithAnError) {
    TempDir dir;
    std::ofstream(dir.path() / "rules.json") << testing::kTestRules;
    engine::testing::ServerProcess server({"--keys", (dir.path() / "keys").string(), "--rules",
                                           (dir.path() / "rules.json").string(), "--postgres",
                                           conninfo_});
    ASSERT_TRUE(server.started());
    std::string error;
    const auto key = net::ReadPublicKeyFile(dir.path() / "keys" / "server.pub", &error);
    ASSERT_TRUE(key) << error;
    auto backend = RemoteTreeBackend::Connect(server.endpoint(), *key, 5s, &error);
    ASSERT_TRUE(backend) << error;
    TreeClient client(backend);
    Sync(client).SignInNewAccount("a1");

    std::promise<DbStatus> ended;
    std::promise<void> attached;
    client.Listen(
        "room/state", TreeClient::ListenKind::Value, [](const Snapshot&) {},
        [&](const DbStatus& s) {
            EXPECT_TRUE(s.ok()) << s.ToString();
            attached.set_value();
        },
        [&](const DbStatus& s) { ended.set_value(s); });
    attached.get_future().wait();

    Connection test(conninfo_);
    EXPECT_EQ(test.Query("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                         "query = 'LISTEN tharnvale_tree' AND pid <> pg_backend_pid()"),
              "1");
    auto end = ended.get_future();
    ASSERT_EQ(end.wait_for(10s), std::future_status::ready) << "the listener never ended";
    const DbStatus why = end.get();
    EXPECT_EQ(why.error, DbError::Storage) << why.ToString();
    EXPECT_NE(why.detail.find("change feed"), std::string::npos) << why.ToString();

    std::future<void> heard = Sync(client).ListenUntil("room/state", "open");
    ASSERT_TRUE(Sync(client).Set("room/state", "open").ok());
    EXPECT_EQ(heard.wait_for(10s), std::future_status::ready)
        << "a listener attached after the feed came back heard nothing";
}

// The database service in this process over the store, its network thread looping as the
// server's does.
class ServiceLoop {
public:
    ServiceLoop(std::shared_ptr<ITreeBackend> store, const net::KeyPair& keys)
        : key_(keys.publicKey()) {
        std::string error;
        server_ = net::NetServer::Start("127.0.0.1", 0, keys, {}, &error);
        EXPECT_TRUE(server_) << error;
        service_ = std::make_unique<TreeService>(*server_, std::move(store));
        thread_ = std::thread([this] {
            while (!stop_) {
                const bool storing = service_->UpdatesInFlight();
                server_->Service(storing ? 0ms : 5ms, *service_);
                if (storing) service_->WaitForAnswers(50us);
                service_->DeliverProofs();
                service_->PushChanges();
            }
        });
    }
    ~ServiceLoop() {
        stop_ = true;
        thread_.join();
    }
    net::Endpoint endpoint() const { return {"127.0.0.1", server_->port()}; }
    // A client of the service; null, and the test failed, when it does not connect.
    auto Connect() const {
        std::string error;
        auto backend = RemoteTreeBackend::Connect(endpoint(), key_, 5s, &error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

private:
    net::PublicKey key_;
    std::unique_ptr<net::NetServer> server_;
    std::unique_ptr<TreeService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A turn held up in the database (its record's lock is taken by the test) holds up neither
// another peer's turn on another record, which goes out on another connection, nor the
// order of its own session: the session's read sent after it is answered after it, with
// what it wrote. A third peer's turn on the same record waits in the database for it.
TEST_F(PostgresStoreTest, ATurnHeldOnItsRecordHoldsUpOnlyItsRecordAndItsOwnSession) {
    // One lane for the held turn, one for the other on its record, one for the rest.
    auto store = Open(kExclusiveRules, {}, 3);
    ASSERT_EQ(store->UpdateLanes(), 3u);
    const net::KeyPair keys = net::KeyPair::Generate();
    ServiceLoop loop(store, keys);
    auto held = loop.Connect(), other = loop.Connect(), same = loop.Connect();
    ASSERT_TRUE(held && other && same);
    const SessionId h = held->OpenSession(), o = other->OpenSession(), s = same->OpenSession();

    Connection test(conninfo_);
    // The key of the record's own lock (level 2, its first two keys).
    test.Query("SELECT pg_advisory_lock(hashtextextended('2:hold/a', 0))");
    auto first = std::async(std::launch::async, [&] {
        return held->Update(h, {{{"hold", "a"}, 1}});
    });
    ASSERT_TRUE(test.WaitForWaiters(1, 10s)) << "the held turn never reached the database";
    auto ownRead = std::async(std::launch::async, [&] { return held->Get(h, {"hold", "a"}); });
    auto sameRecord = std::async(std::launch::async, [&] {
        return same->Update(s, {{{"hold", "a", "x"}, 3}});
    });
    EXPECT_TRUE(test.WaitForWaiters(2, 10s)) << "a turn on the same record did not wait for it";

    auto elsewhere = std::async(std::launch::async, [&] {
        return other->Update(o, {{{"hold", "b"}, 2}});
    });
    ASSERT_EQ(elsewhere.wait_for(10s), std::future_status::ready)
        << "a turn on another record waited for the held one";
    EXPECT_TRUE(elsewhere.get().ok());
    EXPECT_NE(ownRead.wait_for(200ms), std::future_status::ready)
        << "the session's read overtook its own write";

    test.Query("SELECT pg_advisory_unlock(hashtextextended('2:hold/a', 0))");
    EXPECT_TRUE(first.get().ok());
    const ReadResult read = ownRead.get();
    ASSERT_TRUE(read.status.ok()) << read.status.ToString();
    // The same record's other turn may have come between: either is after the write.
    EXPECT_FALSE(read.value.is_null()) << "the session read what was there before its own write";
    EXPECT_TRUE(sameRecord.get().ok());
}

// A back end that counts the reads of each path its client makes.
class CountingReads final : public engine::db::ForwardingTreeBackend {
public:
    using ForwardingTreeBackend::ForwardingTreeBackend;
    ReadResult Get(SessionId s, const Path& path) override {
        ++reads_[PathText(path)];
        return inner_->Get(s, path);
    }
    Changes ChangesSince(std::uint64_t since) override { return inner_->ChangesSince(since); }
    void SetListening(SessionId s, bool on) override { inner_->SetListening(s, on); }
    FeedLosses ChangeFeedLosses() override { return inner_->ChangeFeedLosses(); }
    int reads(const std::string& path) { return reads_[path].load(); }

private:
    std::map<std::string, std::atomic<int>> reads_;
};

// Only a client that listens hears of commits, and it hears which paths they changed: the
// listener on one record reads again, the one on another does not.
TEST_F(PostgresStoreTest, OnlyListeningClientsHearOfCommitsAndReadAgainOnlyWhatChanged) {
    auto store = Open(kExclusiveRules, {});
    const net::KeyPair keys = net::KeyPair::Generate();
    ServiceLoop loop(store, keys);
    auto quiet = loop.Connect(), writer = loop.Connect(), heard = loop.Connect();
    ASSERT_TRUE(quiet && writer && heard);
    quiet->OpenSession();
    const SessionId w = writer->OpenSession();
    auto counting = std::make_shared<CountingReads>(heard);
    TreeClient listener(counting);
    std::future<void> aChanged = Sync(listener).ListenUntil("hold/a", 2);
    std::future<void> bChanged = Sync(listener).ListenUntil("hold/b", 2);
    const int bReads = counting->reads("hold/b");
    const std::uint64_t quietBefore = quiet->ChangeCount(), writerBefore = writer->ChangeCount();

    ASSERT_TRUE(writer->Update(w, {{{"hold", "a"}, 2}}).ok());
    ASSERT_EQ(aChanged.wait_for(10s), std::future_status::ready)
        << "the listener did not hear the write";
    // A push would have come before the listener's, and the other listener's read would
    // follow the first's at once: give a stray one the time anyway.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(counting->reads("hold/b"), bReads) << "a listener on an unchanged path read again";
    EXPECT_EQ(quiet->ChangeCount(), quietBefore) << "a client with no listener was told";
    EXPECT_EQ(writer->ChangeCount(), writerBefore) << "a writer with no listener was told";
}

}  // namespace
}  // namespace engine::db
