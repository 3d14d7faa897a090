/*
 * Exercises the tree client over the embedded SQLite store, and the way that store treats the file
 * it is given. The fixture's tests share one store and one signed-in session; the TreeStore tests
 * open the file themselves, several of them in scopes that close it before it is opened again.
 * Most steps go through Sync, which blocks until the completion has come, so they run strictly in
 * order. Tests of listeners, timeouts, closing and throwing call the client directly and wait on
 * promises. Where the stored form matters, helpers read the file through SQLite or as plain bytes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include <sqlite3.h>

#include "db_fixture.h"
#include "engine/db/secret_hash.h"
#include "forwarding_tree_backend.h"

namespace engine::db::testing {
namespace {

using nlohmann::json;

// The members depend on each other in declaration order: the folder, the file in it, the store on
// that file, the client on the store and the blocking calls on the client. They are destroyed in
// reverse, so the folder is removed last. SetUp claims the account "me", which lets the session
// write anywhere except "ro" and other accounts' nodes under "mine".
class TreeClientTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "tree.sqlite3";
    std::shared_ptr<SqliteTreeBackend> store = OpenStore(file);
    TreeClient client{store};
    Sync db{client};
    void SetUp() override { db.SignInNewAccount("me"); }
};

TEST_F(TreeClientTest, SetGetAndRemoveKeepValuesAndTypes) {
    ASSERT_TRUE(db.Set("a/b", "text").ok());
    ASSERT_TRUE(db.Set("a/n", 0).ok());
    ASSERT_TRUE(db.Set("a/f", 1.5).ok());
    EXPECT_EQ(db.Value("a"), json::parse(R"({"b": "text", "n": 0, "f": 1.5})"));
    // JSON comparison takes 0 and 0.0 as equal, so the text form is checked as well.
    EXPECT_EQ(db.Get("a/n").second.ValueText(), "0");
    // A slash at either end of a path is ignored; only an empty part in the middle makes it bad,
    // as "a//b" does further down.
    EXPECT_EQ(db.Get("/a/b/").second.key(), "b");
    ASSERT_TRUE(db.Remove("a/b").ok());
    EXPECT_FALSE(db.Get("a/b").second.exists());
    // "a" still holds "n" and "f", so removing one child leaves it in place.
    EXPECT_TRUE(db.Get("a").second.exists());
}

TEST_F(TreeClientTest, EmptyNodesVanish) {
    ASSERT_TRUE(db.Set("p/only", "x").ok());
    // "p" had no other child, so it goes together with "only". Storing an empty object likewise
    // leaves no node behind.
    ASSERT_TRUE(db.Remove("p/only").ok());
    EXPECT_FALSE(db.Get("p").second.exists());
    ASSERT_TRUE(db.Set("q", json::object()).ok());
    EXPECT_FALSE(db.Get("q").second.exists());
    // A leaf under an old leaf replaces it, and a leaf over a subtree replaces that.
    ASSERT_TRUE(db.Set("r", "leaf").ok());
    // "r" held text, and a node cannot be both a leaf and a parent: the text is dropped and "r"
    // becomes an object with one child.
    ASSERT_TRUE(db.Set("r/child", 1).ok());
    EXPECT_EQ(db.Value("r"), json::parse(R"({"child": 1})"));
    ASSERT_TRUE(db.Set("r", "leaf again").ok());
    EXPECT_EQ(db.Value("r"), "leaf again");
    EXPECT_FALSE(db.Get("r/child").second.exists());
}

TEST_F(TreeClientTest, ChildrenListIntegerKeysFirstInNumericOrder) {
    ASSERT_TRUE(
        db.Set("c", json::parse(R"({"10": 1, "9": 1, "b": 1, "a": 1, "-3": 1, "007": 1})")).ok());
    std::vector<std::string> keys;
    for (const Snapshot& child : db.Get("c").second.Children()) keys.push_back(child.key());
    // Plain text order would put "10" before "9". The leading zeros keep "007" from counting as an
    // integer, so it is sorted among the text keys, where '0' comes before 'a'.
    EXPECT_EQ(keys, (std::vector<std::string>{"-3", "9", "10", "007", "a", "b"}));
}

TEST_F(TreeClientTest, BadPathsAndValuesEndWithANamedErrorAndChangeNothing) {
    ASSERT_TRUE(db.Set("keep", 1).ok());
    // Each path has one flaw: an empty part in the middle, or a character a key may not hold, here
    // a dot, a dollar sign, brackets, a hash or a line break.
    const std::pair<std::string, json> bad[] = {
        {"a//b", 1}, {"a.b", 1}, {"a/$x", 1}, {"a/[0]", 1}, {"a#", 1}, {std::string("a\nb"), 1},
    };
    for (const auto& [path, value] : bad)
        EXPECT_EQ(db.Set(path, value).error, DbError::BadPath) << path;
    EXPECT_EQ(db.Set("x", json::array({1, 2})).error, DbError::BadValue);
    // Keys inside a written value become parts of paths, so a bad one is reported as BadPath and
    // not as BadValue.
    EXPECT_EQ(db.Set("x", json::parse(R"({"a": {"b.c": 1}})")).error, DbError::BadPath);
    // One byte over the limit. The next check puts the same text one level down, as the limit
    // holds for a text at any depth of the written value.
    EXPECT_EQ(db.Set("x", std::string(kMaxTextValueBytes + 1, 'v')).error, DbError::BadValue);
    EXPECT_EQ(db.Set("x", json{{"deep", std::string(kMaxTextValueBytes + 1, 'v')}}).error,
              DbError::BadValue);
    EXPECT_EQ(db.Get("a//b").first.error, DbError::BadPath);
    // Reading the root returns the whole tree, so this shows that no refused write left anything:
    // just "keep" and the seeded "ro" are there.
    EXPECT_EQ(db.Value(""), json::parse(R"({"keep": 1, "ro": 900})"));
}

TEST_F(TreeClientTest, AnUpdateIsAllOrNothing) {
    ASSERT_TRUE(db.Update({{"/u/a", 1}, {"/u/b", "2"}, {"/mine/me/x", 3}}).ok());
    EXPECT_EQ(db.Value("u"), json::parse(R"({"a": 1, "b": "2"})"));
    // One refused path refuses the whole update.
    EXPECT_EQ(db.Update({{"/u/a", 5}, {"/ro", 1}}).error, DbError::Denied);
    EXPECT_EQ(db.Update({{"/u/a", 5}, {"/mine/other/x", 1}}).error, DbError::Denied);
    // "/u" contains "/u/a", so the two writes overlap and the outcome would depend on their order.
    // Such an update is refused as a bad path, although each path is valid alone.
    EXPECT_EQ(db.Update({{"/u/a", 5}, {"/u", 1}}).error, DbError::BadPath);
    EXPECT_EQ(db.Update({{"/u/a", 5}, {"/u//c", 1}}).error, DbError::BadPath);
    // Four refused updates each began with a write of 5 to this node; the 1 from the first update
    // shows that none was applied in part.
    EXPECT_EQ(db.Value("u/a"), 1);
    EXPECT_EQ(db.Value("ro"), 900);
}

TEST_F(TreeClientTest, ATransactionReadsAndWritesInOneCommit) {
    std::promise<std::pair<DbStatus, Snapshot>> done;
    for (int i = 0; i < 3; ++i) {
        std::promise<void> step;
        client.Transaction(
            "counter",
            [](const json& v) -> std::optional<json> {
                // The function gets the stored value, which is no number while the node is
                // missing, so the three runs write 1, 2 and 3.
                return v.is_number() ? v.get<int>() + 1 : 1;
            },
            [&](const DbStatus& s, const Snapshot&) {
                EXPECT_TRUE(s.ok());
                step.set_value();
            });
        // Waiting here keeps `step` alive until its completion has used it, and makes each run
        // start from the result of the one before.
        step.get_future().get();
    }
    EXPECT_EQ(db.Value("counter"), 3);
    // Returning no value gives the transaction up: it ends with Aborted and the counter keeps its
    // 3.
    client.Transaction(
        "counter", [](const json&) { return std::optional<json>(); },
        [&](const DbStatus& s, const Snapshot& v) {
            done.set_value({s, v});
        });
    EXPECT_EQ(done.get_future().get().first.error, DbError::Aborted);
    EXPECT_EQ(db.Value("counter"), 3);
}

TEST_F(TreeClientTest, TwoClientsOnOneFileSeeEachOthersCommitsAndListenersFireAfterThem) {
    // A second store object on the same file, so a commit can reach the other client only through
    // the file.
    auto otherStore = OpenStore(file);
    TreeClient other(otherStore,
                     ClientOptions{std::chrono::milliseconds(5000), std::chrono::milliseconds(10)});
    Sync otherDb(other);
    otherDb.SignInNewAccount("you");
    ASSERT_TRUE(db.Set("shared/marker", "1").ok());
    EXPECT_EQ(otherDb.Value("shared/marker"), "1");

    // The handlers run on another thread than the test's, so both lists are filled and read under
    // this mutex.
    std::mutex m;
    std::vector<std::string> values, children;
    std::promise<void> attached, changed;
    std::atomic<int> calls{0};
    // The first call brings the value held when the listener is attached, "1", and the second
    // brings the change to "2". `changed` is set on exactly the second call, since setting a
    // promise twice throws.
    auto valueId = other.Listen(
        "shared/marker", TreeClient::ListenKind::Value,
        [&](const Snapshot& s) {
            std::lock_guard lock(m);
            values.push_back(s.ValueText());
            if (++calls == 2) changed.set_value();
        },
        [&](const DbStatus& s) {
            EXPECT_TRUE(s.ok());
            attached.set_value();
        });
    std::promise<void> childSeen, childAttached;
    auto childId = other.Listen(
        "shared", TreeClient::ListenKind::ChildChanged,
        [&](const Snapshot& s) {
            std::lock_guard lock(m);
            children.push_back(s.key() + "=" + s.ValueText());
            // Further changes are recorded too, but the promise may be set only once.
            if (children.size() == 1) childSeen.set_value();
        },
        [&](const DbStatus&) { childAttached.set_value(); });
    // A change made before a listener is attached is not a change it reports, so both must be
    // attached first; a lost report fails the test instead of hanging it.
    const auto bound = std::chrono::seconds(30);
    ASSERT_EQ(attached.get_future().wait_for(bound), std::future_status::ready);
    ASSERT_EQ(childAttached.get_future().wait_for(bound), std::future_status::ready);
    ASSERT_TRUE(db.Set("shared/marker", "2").ok());
    ASSERT_EQ(changed.get_future().wait_for(bound), std::future_status::ready);
    ASSERT_EQ(childSeen.get_future().wait_for(bound), std::future_status::ready);
    // Taken off before "3" is written, so `values` must end with "2".
    other.Unlisten(valueId);
    ASSERT_TRUE(db.Set("shared/marker", "3").ok());
    EXPECT_EQ(otherDb.Value("shared/marker"), "3");
    // The handlers use this test's locals: no call may start once they are gone.
    other.Unlisten(childId);
    std::lock_guard lock(m);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
    // Only the first entry is certain: the child listener was still attached when "3" was written
    // and may have reported that as well.
    EXPECT_EQ(children.front(), "marker=2");
}

TEST_F(TreeClientTest, AListenerOnAPathTheSessionMayNotReadIsRefused) {
    std::promise<DbStatus> attached;
    // The session owns "me", not "other". The refusal goes to the attach callback, and the value
    // handler fails the test if it is called at all.
    client.Listen(
        "mine/other", TreeClient::ListenKind::Value, [](const Snapshot&) { ADD_FAILURE(); },
        [&](const DbStatus& s) { attached.set_value(s); });
    EXPECT_EQ(attached.get_future().get().error, DbError::Denied);
}

TEST_F(TreeClientTest, OfflineOperationsEndWithOffline) {
    client.GoOffline();
    EXPECT_EQ(db.Set("x", 1).error, DbError::Offline);
    client.GoOnline();
    // Writing "x" needs a signed-in session, and nothing is proved again after GoOnline, so the
    // sign-in from SetUp must still hold.
    EXPECT_TRUE(db.Set("x", 1).ok());
}

// A back end that answers late.
class SlowBackend final : public engine::db::ForwardingTreeBackend {
public:
    using ForwardingTreeBackend::ForwardingTreeBackend;
    // Atomic because the test sets it while the client's thread may be reading it. It starts at 0
    // so that a test can build its client first and slow the reads later.
    std::atomic<int> delayMs{0};
    ReadResult Get(SessionId s, const Path& p) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return inner_->Get(s, p);
    }
};

TEST_F(TreeClientTest, AnOperationWithoutAnAnswerInTimeEndsOnceWithTimedOut) {
    // Wraps the fixture's store: reads are delayed, and the other calls this class forwards go
    // straight through.
    auto slow = std::make_shared<SlowBackend>(store);
    TreeClient late(slow,
                    ClientOptions{std::chrono::milliseconds(50), std::chrono::milliseconds(100)});
    slow->delayMs = 300;
    std::atomic<int> endings{0};
    std::promise<DbStatus> first;
    late.Get("anything", [&](const DbStatus& s, const Snapshot&) {
        if (endings++ == 0) first.set_value(s);
    });
    EXPECT_EQ(first.get_future().get().error, DbError::TimedOut);
    // The read takes 300 ms, so its late answer arrives within this pause. If it ended the
    // operation a second time, `endings` would be 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(endings.load(), 1);
}

// A sign-in's completion asks for the next read while the game is closing the client: the
// read still ends once, with Offline, instead of being dropped with the queue.
TEST_F(TreeClientTest, AnOperationAskedForByACompletionWhileTheClientClosesEndsWithOffline) {
    auto closing = std::make_unique<TreeClient>(store);
    ASSERT_TRUE(Sync(*closing).Prove(kAccountIdentity, "closer", SecureRandomHex(32)).ok());
    std::promise<void> running;
    std::atomic<int> endings{0};
    std::promise<DbStatus> next;
    // The completion needs a plain pointer: reset() empties `closing` before it runs the
    // destructor, so going through `closing` there would reach null.
    TreeClient* raw = closing.get();
    raw->Set("x", 1, [&, raw](const DbStatus&) {
        running.set_value();
        // Long enough for the destructor below to have asked the worker to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raw->Get("x", [&](const DbStatus& s, const Snapshot&) {
            if (endings++ == 0) next.set_value(s);
        });
    });
    // Closing starts only when the completion is already running, so the read it asks for falls
    // into the shutdown.
    running.get_future().wait();
    closing.reset();
    auto answer = next.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the read asked for while closing never ended";
    EXPECT_EQ(answer.get().error, DbError::Offline);
    EXPECT_EQ(endings.load(), 1);
}

// Code run on the worker may throw (a reader of stored text, a caller's completion): the
// operation ends with Internal when it has not ended yet, and the client goes on.
TEST_F(TreeClientTest, AThrowOnTheWorkerEndsItsOperationAndNotTheProcess) {
    std::promise<DbStatus> ended;
    // The function throws before there is a result, so the client itself has to end the operation,
    // once, with Internal.
    client.Transaction(
        "t",
        [](const json&) -> std::optional<json> { throw std::runtime_error("bad stored text"); },
        [&](const DbStatus& s, const Snapshot&) { ended.set_value(s); });
    EXPECT_EQ(ended.get_future().get().error, DbError::Internal);

    std::atomic<int> completions{0};
    // This completion throws after it has been called, so its operation has already ended. It must
    // not be called again with an error, hence the count of 1 below.
    client.Get("t", [&](const DbStatus&, const Snapshot&) {
        ++completions;
        throw std::runtime_error("a completion that throws");
    });
    const TreeClient::ListenerId listener = client.Listen(
        "t", TreeClient::ListenKind::Value,
        [](const Snapshot&) { throw std::runtime_error("a listener that throws"); },
        [](const DbStatus&) {});
    // The blocking write and read come after the throwing handlers were handed over; their success
    // shows that the worker still serves its queue.
    ASSERT_TRUE(db.Set("t", "after").ok());
    EXPECT_EQ(db.Get("t").second.ValueText(), "after");
    EXPECT_EQ(completions.load(), 1);
    client.Unlisten(listener);
}

TEST(TreeStore, ClaimsAreKeptAsDigestsAndASecondSecretIsRefused) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    const std::string secret = SecureRandomHex(32);
    {
        TreeClient client(OpenStore(file));
        Sync db(client);
        // The first proof of an id that nobody holds claims it with that secret. From then on
        // another secret for the same id is refused, however well formed it is.
        EXPECT_TRUE(db.Prove(kAccountIdentity, "acc", secret).ok());
        EXPECT_EQ(db.Prove(kAccountIdentity, "acc", SecureRandomHex(32)).error,
                  DbError::BadCredential);
        // Three refusals that do not depend on a stored claim: a malformed secret, an identity the
        // rules do not name, and an id with a slash, the character that joins identity and id in
        // the credentials table, as in "account/old".
        EXPECT_EQ(db.Prove(kAccountIdentity, "acc", "short").error, DbError::BadCredential);
        EXPECT_EQ(db.Prove("nosuch", "acc", secret).error, DbError::BadCredential);
        EXPECT_EQ(db.Prove(kAccountIdentity, "a/b", secret).error, DbError::BadCredential);
    }
    {
        TreeClient client(OpenStore(file));
        Sync db(client);
        // The claim is in the file, but a proof belongs to a session. The new client is therefore
        // denied until it proves the same secret again.
        EXPECT_EQ(db.Set("mine/acc/x", 1).error, DbError::Denied);
        EXPECT_TRUE(db.Prove(kAccountIdentity, "acc", secret).ok());
        EXPECT_TRUE(db.Set("mine/acc/x", 1).ok());
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Both clients have gone out of scope, so the closed file is searched, and the secret must not
    // appear in it as written.
    EXPECT_EQ(bytes.str().find(secret), std::string::npos);
}

TEST(TreeStore, AnIdentityProvedOnAnotherServiceReachesTheAccountItsLinkNames) {
    TempDir dir;
    TreeClient client(OpenStore(dir.path() / "tree.sqlite3"));
    Sync db(client);
    const std::string ext = SecureRandomHex(32);
    db.SignInNewAccount("acc");
    ASSERT_TRUE(db.Prove("ext", "user1", ext).ok());
    // The rule for "links/$id" has two halves, and each is broken once. Here the session has
    // proved "user1" but does not own the account named by the value; in the next line it owns
    // "acc" but has not proved "user2".
    EXPECT_EQ(db.Set("links/user1", "someone-else").error, DbError::Denied);
    EXPECT_EQ(db.Set("links/user2", "acc").error, DbError::Denied);
    ASSERT_TRUE(db.Set("links/user1", "acc").ok());
    ASSERT_TRUE(db.Set("mine/acc/x", 1).ok());

    TreeClient second(OpenStore(dir.path() / "tree.sqlite3"));
    Sync other(second);
    // The link exists by now, but this session has proved nothing yet and so owns no account.
    EXPECT_EQ(other.Get("mine/acc/x").first.error, DbError::Denied);
    // No account secret is given here. Proving "user1" leads through "links/user1" to "acc", and
    // that alone opens "mine/acc".
    ASSERT_TRUE(other.Prove("ext", "user1", ext).ok());
    EXPECT_EQ(other.Value("mine/acc/x"), 1);
}

TEST(TreeStore, AFreshStoreIsSeededOnce) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    {
        TreeClient client(OpenStore(file, {{"ro", 900}}));
        Sync db(client);
        EXPECT_EQ(db.Value("ro"), 900);
    }
    // The file already holds a tree, so this other seed is ignored and "ro" stays 900 instead of
    // becoming 555.
    TreeClient client(OpenStore(file, {{"ro", 555}}));
    Sync db(client);
    EXPECT_EQ(db.Value("ro"), 900);
}

TEST(TreeStore, AFileThatIsNotADatabaseIsKeptAsideAndNeverOverwritten) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    // Lacks the header that starts a SQLite file, so it cannot be read as a database.
    const std::string junk(8192, 'j');
    std::ofstream(file, std::ios::binary) << junk;
    auto store = OpenStore(file);
    ASSERT_TRUE(store);
    std::ifstream aside(dir.path() / "tree.sqlite3.unreadable", std::ios::binary);
    std::stringstream bytes;
    bytes << aside.rdbuf();
    // The old content was moved whole to the ".unreadable" name, while a fresh store took over the
    // original one; the seeded 900 below comes from that store.
    EXPECT_EQ(bytes.str(), junk);
    TreeClient client(store);
    EXPECT_EQ(Sync(client).Value("ro"), 900);
}

// Gives an empty string when the file cannot be opened.
std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A SQLite file made by another program, with the given format number and a table of its own.
void MakeForeignFile(const std::filesystem::path& file, int userVersion) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');"
        "PRAGMA user_version = " +
        std::to_string(userVersion);
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// Opens read-only, so looking at the id cannot change the file. Gives -1 when the query returns no
// row.
int ApplicationIdOf(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA application_id", -1, &s, nullptr);
    const int id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return id;
}

// Only this game's stores are opened: another program's file is refused whatever its format
// number, untouched (no journal switch, nothing set aside), and so is a device.
TEST(TreeStore, AnotherProgramsFileOrADeviceIsRefusedAndLeftAsItWas) {
    TempDir dir;
    for (int version : {0, 1, 7}) {
        const auto file = dir.path() / ("other-" + std::to_string(version) + ".sqlite3");
        MakeForeignFile(file, version);
        // Taken before the first check, so a change made by either CheckFile or Open shows up in
        // the comparison. A switch to write-ahead logging would show there too, as SQLite records
        // that mode in the file's header.
        const std::string before = ReadFileBytes(file);
        std::string error;
        EXPECT_FALSE(SqliteTreeBackend::CheckFile(file, &error)) << version;
        EXPECT_NE(error.find("another program"), std::string::npos) << error;
        EXPECT_FALSE(SqliteTreeBackend::Open(file, TestRules(), {}, &error)) << version;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_EQ(ReadFileBytes(file), before) << version;
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable")) << version;
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << version;
    }
    std::string error;
    EXPECT_FALSE(SqliteTreeBackend::CheckFile("/dev/null", &error));
    EXPECT_FALSE(SqliteTreeBackend::Open("/dev/null", TestRules(), {}, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("/dev/null-journal"));
    // A folder is neither a database nor junk to be set aside, so it is refused as well.
    EXPECT_FALSE(SqliteTreeBackend::Open(dir.path(), TestRules(), {}, &error)) << "a folder";
}

TEST(TreeStore, AStoreMadeBeforeTheApplicationIdIsStampedOnceAndUsed) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    {
        TreeClient client(OpenStore(file));
        Sync(client).SignInNewAccount("me");
    }
    EXPECT_EQ(ApplicationIdOf(file), SqliteTreeBackend::kApplicationId) << "a fresh store";
    // As every store made so far: this game's tables and format, application id 0.
    sqlite3* raw = nullptr;
    // The scope above has closed the store, so this connection has the file to itself while it
    // puts the id back to 0.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA application_id = 0", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    ASSERT_EQ(ApplicationIdOf(file), 0);
    std::string error;
    EXPECT_TRUE(SqliteTreeBackend::CheckFile(file, &error)) << error;
    TreeClient client(OpenStore(file));
    EXPECT_EQ(Sync(client).Value("ro"), 900);
    // Opening the store has written the id again. The client still holds the file, so this
    // separate connection sees the stamp only because it is committed.
    EXPECT_EQ(ApplicationIdOf(file), SqliteTreeBackend::kApplicationId);
}

std::string StoredVerifierOf(const std::filesystem::path& file, const std::string& key) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT digest FROM credentials WHERE id = ?1", -1, &s, nullptr);
    // Bound as a blob because the ids are stored as blobs: SQLite does not treat a text and a blob
    // as equal even when their bytes match.
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::string out;
    // The bytes belong to the statement and are copied before it is finalized. Without a matching
    // row the result stays empty.
    if (sqlite3_step(s) == SQLITE_ROW)
        out.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return out;
}

// Verifiers are salted and slow; a store's old bare SHA-256 digest is accepted once and
// replaced by a verifier on that good proof, and a wrong secret is refused either way.
TEST(TreeStore, AnOldDigestIsAcceptedOnceAndReplacedByASaltedVerifier) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    const std::string secret = SecureRandomHex(32);
    { OpenStore(file); }
    {
        // Writes the old kind of row by hand: the id as identity, slash and name, and the bare
        // digest of the secret where a verifier would now be.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO credentials (id, digest) VALUES (?1, ?2)", -1, &s,
                           nullptr);
        const std::string id = "account/old";
        const std::string digest = Sha256(secret);
        sqlite3_bind_blob(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(raw);
    }
    TreeClient client(OpenStore(file));
    Sync db(client);
    EXPECT_EQ(db.Prove(kAccountIdentity, "old", SecureRandomHex(32)).error, DbError::BadCredential);
    EXPECT_EQ(StoredVerifierOf(file, "account/old"), Sha256(secret)) << "a refusal changes nothing";
    ASSERT_TRUE(db.Prove(kAccountIdentity, "old", secret).ok());
    const std::string upgraded = StoredVerifierOf(file, "account/old");
    // Reading the row back shows the replacement: the digest has given way to text that starts
    // with the name of the slow hash.
    EXPECT_EQ(upgraded.rfind("$argon2id$", 0), 0u) << upgraded;
    // This proof is checked against the new verifier. The row must stay byte for byte the same,
    // since hashing again with a new salt would change it.
    ASSERT_TRUE(db.Prove(kAccountIdentity, "old", secret).ok());
    EXPECT_EQ(StoredVerifierOf(file, "account/old"), upgraded) << "upgraded once";

    // Two fresh claims of one secret get different verifiers: each is salted.
    ASSERT_TRUE(db.Prove(kAccountIdentity, "a1", secret).ok());
    ASSERT_TRUE(db.Prove(kAccountIdentity, "a2", secret).ok());
    EXPECT_NE(StoredVerifierOf(file, "account/a1"), StoredVerifierOf(file, "account/a2"));
    EXPECT_EQ(StoredVerifierOf(file, "account/a1").find(secret), std::string::npos);
}

TEST(TreeStore, ASecretOfOneRepeatedDigitIsRefused) {
    for (char digit : {'0', '7', 'f'})
        EXPECT_FALSE(IsWellFormedSecret(std::string(64, digit))) << digit;
    // One differing digit is enough: the check refuses plain repetition and does not measure how
    // random a secret is.
    EXPECT_TRUE(IsWellFormedSecret(std::string(63, '0') + "1"));
    EXPECT_FALSE(IsWellFormedSecret(std::string(64, 'A')));
}

}  // namespace
}  // namespace engine::db::testing
