// The tree database through a tharnvale-server process, on each of its stores (the embedded
// file and PostgreSQL): the client and its calls as over the embedded file (values, rules,
// proofs, transactions, listeners), the server proved by its key, refusals named, a drain
// on SIGTERM that loses nothing it acknowledged and a kill that tears nothing. On
// PostgreSQL, two server processes share one tree.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>

#include "engine/core/secure_random.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/db/secret_hash.h"
#include "engine/net/net_client.h"
#include "lossy_relay.h"
#include "postgres_cluster.h"
#include "server_process.h"
#include "tests/engine/db/db_fixture.h"

namespace engine::db {
namespace {

using namespace std::chrono_literals;
using engine::testing::PostgresCluster;
using engine::testing::ServerProcess;
using testing::Sync;
using testing::TempDir;

enum class Store { File, Postgres };

// The fixture gives each test its own folder, store and server process. Members are destroyed in
// reverse order, so server_ kills a process that still runs before dir_, which holds its files, is
// destroyed.
class TreeServerTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        if (GetParam() == Store::Postgres) {
            PostgresCluster* cluster = nullptr;
            THARNVALE_NEED_POSTGRES(cluster);
            conninfo_ = cluster->FreshDatabase();
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server is started and pointed at it.
        std::ofstream(dir_.path() / "rules.json") << testing::kTestRules;
        server_ = StartServer();
        // The constructor returns once the port has been printed or the server's stdout has ended,
        // so started() is already settled here and needs no waiting.
        ASSERT_TRUE(server_->started());
        std::string error;
        // The fixture writes no key file: the server puts it there, so the read has to come after
        // a successful start. Later servers get the same "--keys" folder, and the tests rely on
        // this one key still fitting them.
        key_ = *net::ReadPublicKeyFile(dir_.path() / "keys" / "server.pub", &error);
    }
    // Another process on the same store (on the file, refused).
    std::unique_ptr<ServerProcess> StartServer() {
        // Two servers started this way share keys, rules and store but not a port: ServerProcess
        // adds "--db-port 0" itself, so a second one can run beside the first.
        std::vector<std::string> args = {"--keys", (dir_.path() / "keys").string(), "--rules",
                                         (dir_.path() / "rules.json").string()};
        if (GetParam() == Store::Postgres) {
            args.insert(args.end(), {"--postgres", conninfo_});
        } else {
            args.insert(args.end(), {"--store", store().string()});
        }
        return std::make_unique<ServerProcess>(args);
    }
    std::filesystem::path store() const { return dir_.path() / "tree.sqlite3"; }

    // A null `server` means the fixture's own. The endpoint is read at call time, so after server_
    // has been replaced a new call reaches the new process on its new port. A failed connection is
    // recorded as a test failure and comes back as null.
    std::shared_ptr<RemoteTreeBackend> Connect(ServerProcess* server = nullptr) {
        std::string error;
        auto backend = RemoteTreeBackend::Connect((server ? server : server_.get())->endpoint(),
                                                  key_, 5s, &error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    TempDir dir_;
    std::string conninfo_;
    std::unique_ptr<ServerProcess> server_;
    net::PublicKey key_{};
};

TEST_P(TreeServerTest, ValuesRulesAndUpdatesBehaveAsOnTheFile) {
    TreeClient client(Connect());
    Sync db(client);
    EXPECT_EQ(db.Get("x").first.error, DbError::Denied) << "read before any sign-in";
    const std::string secret = db.SignInNewAccount("acc1");
    EXPECT_EQ(db.Value("vr"), 900) << "the seed of a fresh store";

    // One value of each kind the tree has to keep apart: integer, fraction, text outside ASCII,
    // boolean and a nested node. The digit-only names "9" and "10" must come back as keys of an
    // object, not as positions in an array.
    const nlohmann::json record = {
        {"Level", 12}, {"Hp", 0.5}, {"Name", "Ærin"}, {"On", true}, {"Bag", {{"9", 1}, {"10", 2}}}};
    ASSERT_TRUE(db.Set("Ch/c1", record).ok());
    const nlohmann::json back = db.Value("Ch/c1");
    EXPECT_EQ(back, record);
    // The comparison above can't tell 12 from 12.0, because nlohmann::json compares numbers across
    // its number types. These two checks catch a store that turns integers into floats or the
    // reverse.
    EXPECT_TRUE(back["Level"].is_number_integer());
    EXPECT_TRUE(back["Hp"].is_number_float());
    ASSERT_TRUE(db.Remove("Ch/c1/Bag/9").ok());
    // This takes the last child of Bag, and a node without children doesn't exist in the tree, so
    // Bag itself must be gone from c1.
    ASSERT_TRUE(db.Remove("Ch/c1/Bag/10").ok());
    EXPECT_FALSE(db.Value("Ch/c1").contains("Bag")) << "an emptied node stays";

    struct Refusal {
        const char* what;
        std::function<DbStatus()> run;
        DbError error;
    };
    // The calls are stored as lambdas and run in table order by the loop below. They share one
    // signed-in session, so a refusal must leave that session usable for the rows after it.
    const Refusal refusals[] = {
        {"bad path", [&] { return db.Set("a/b$c", 1); }, DbError::BadPath},
        {"array value", [&] { return db.Set("a", nlohmann::json::array({1})); }, DbError::BadValue},
        {"bad key inside",
         [&] {
             // The names inside a value obey the same rule as the parts of a path, so a dot in one
             // gives BadPath and not BadValue.
             return db.Set("a", {{"x.y", 1}});
         },
         DbError::BadPath},
        {"read-only", [&] { return db.Set("ro", 1); }, DbError::Denied},
        {"another's node", [&] { return db.Set("mine/acc2", 1); }, DbError::Denied},
        {"overlapping update",
         [&] {
             // The first path is the parent of the second, so the result would depend on which was
             // written last. Such a pair is refused as a whole.
             return db.Update({{"u/a", 1}, {"u/a/b", 2}});
         },
         DbError::BadPath},
        {"update with one denied path",
         [&] {
             // "u/a" could be written if it came alone; "ro" makes the whole update fail. The read
             // of "u/a" after the loop shows that the permitted half wasn't kept.
             return db.Update({{"u/a", 1}, {"ro", 2}});
         },
         DbError::Denied},
        {"another secret for the account",
         [&] { return db.Prove(kAccountIdentity, "acc1", SecureRandomHex(32)); },
         DbError::BadCredential},
        {"malformed secret", [&] { return db.Prove(kAccountIdentity, "acc3", "short"); },
         DbError::BadCredential},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.run().error, r.error) << r.what;
    EXPECT_FALSE(db.Get("u/a").second.exists()) << "a refused update wrote part of itself";
    EXPECT_FALSE(db.Get("ro").second.exists());
    // The session has just had two proofs refused, one of them for acc1 itself. This write shows
    // that a refused proof doesn't take away what the session had proved before.
    ASSERT_TRUE(db.Set("mine/acc1", 5).ok());
    EXPECT_TRUE(db.Prove(kAccountIdentity, "acc1", secret).ok()) << "the right secret again";

    // Another connection, another session: its own proofs only.
    TreeClient other(Connect());
    Sync them(other);
    them.SignInNewAccount("acc2");
    EXPECT_EQ(them.Get("mine/acc1").first.error, DbError::Denied);
    // The same session that was denied acc1's own node can read this one, so the refusal above
    // comes from the rules for that path and not from a failed sign-in.
    EXPECT_EQ(them.Value("Ch/c1/Level"), 12);
}

TEST_P(TreeServerTest, TransactionsFromTwoClientsLoseNoIncrement) {
    TreeClient a(Connect()), b(Connect());
    // Sync is a short-lived wrapper here. The sign-in belongs to the client's session, so it still
    // holds for the plain calls made on `a` and `b` later.
    Sync(a).SignInNewAccount("a1");
    Sync(b).SignInNewAccount("b1");
    constexpr int kEach = 40;
    // The callbacks of two clients may run at the same time and off the test's thread, hence the
    // atomics. `++done` yields each number from 1 to 80 once, so exactly one callback fulfils the
    // promise.
    std::atomic<int> done{0}, failed{0};
    std::promise<void> all;
    auto increment = [&](TreeClient& client) {
        client.Transaction(
            "counter",
            [](const nlohmann::json& v) -> std::optional<nlohmann::json> {
                // A null means that the counter doesn't exist yet, so the first increment writes
                // 1. The result depends on `v` alone, which keeps it right for whatever value the
                // function is handed.
                return v.is_null() ? 1 : v.get<int>() + 1;
            },
            [&](const DbStatus& s, const Snapshot&) {
                if (!s.ok()) ++failed;
                if (++done == 2 * kEach) all.set_value();
            });
    };
    for (int i = 0; i < kEach; ++i) {
        increment(a);
        increment(b);
    }
    // The callbacks hold references to locals of this test, so it must not go on before the last
    // of the 80 has run.
    all.get_future().wait();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(Sync(a).Value("counter"), 2 * kEach);
    // A transaction that gives up ends with Aborted and writes nothing.
    std::promise<DbStatus> aborted;
    // An empty optional is the signal to give up, which differs from returning a JSON null. The
    // counter must still read 80 afterwards.
    a.Transaction(
        "counter", [](const nlohmann::json&) { return std::optional<nlohmann::json>(); },
        [&](const DbStatus& s, const Snapshot&) { aborted.set_value(s); });
    EXPECT_EQ(aborted.get_future().get().error, DbError::Aborted);
    EXPECT_EQ(Sync(a).Value("counter"), 2 * kEach);
}

TEST_P(TreeServerTest, AListenerHearsAnotherClientsWriteAsTheServerPushesIt) {
    TreeClient reader(Connect()), writer(Connect());
    Sync(reader).SignInNewAccount("r1");
    Sync(writer).SignInNewAccount("w1");
    // The listener may be called on another thread than the test's, so `heard` is touched under
    // this mutex on both sides.
    std::mutex mutex;
    std::vector<nlohmann::json> heard;
    std::promise<void> attached, changed;
    reader.Listen(
        "room/state", TreeClient::ListenKind::Value,
        [&](const Snapshot& s) {
            std::lock_guard lock(mutex);
            heard.push_back(s.value());
            // A promise can be fulfilled once, so the test also relies on "open" being delivered a
            // single time.
            if (s.value() == "open") changed.set_value();
        },
        [&](const DbStatus& s) {
            EXPECT_TRUE(s.ok()) << s.ToString();
            attached.set_value();
        });
    // The write must wait for the attachment. Sent earlier, it could already be part of the
    // listener's first snapshot, and the check that the first value heard is null would fail.
    attached.get_future().wait();
    ASSERT_TRUE(Sync(writer).Set("room/state", "open").ok());
    ASSERT_EQ(changed.get_future().wait_for(5s), std::future_status::ready)
        << "the listener never heard the write";
    std::lock_guard lock(mutex);
    // The first snapshot tells the state at the time of listening: nothing is stored at the path,
    // which reads as null. The pushed write comes after it.
    EXPECT_EQ(heard.front(), nullptr);
    EXPECT_EQ(heard.back(), "open");
}

TEST_P(TreeServerTest, AClientGivenAnotherKeyRefusesTheServerByName) {
    std::string error;
    // A valid key of the right form that isn't this server's. The connection therefore fails at
    // the server's proof, and the error must say so and name the endpoint.
    const net::KeyPair other = net::KeyPair::Generate();
    EXPECT_FALSE(RemoteTreeBackend::Connect(server_->endpoint(), other.publicKey(), 5s, &error));
    EXPECT_NE(error.find(server_->endpoint().Text()), std::string::npos) << error;
    EXPECT_NE(error.find("did not prove"), std::string::npos) << error;
}

TEST_P(TreeServerTest, SigtermAnswersWhatItOwesAndExitsZero) {
    {
        TreeClient client(Connect());
        Sync db(client);
        db.SignInNewAccount("acc1");
        std::atomic<int> ok{0};
        std::promise<void> all;
        constexpr int kWrites = 50;
        // All 50 writes are sent without waiting for answers. The callback of write 49 ends the
        // wait and the count is expected to be full by then, so the test also needs the answers to
        // come in the order of the writes.
        for (int i = 0; i < kWrites; ++i)
            client.Set("w/" + std::to_string(i), i, [&, i](const DbStatus& s) {
                if (s.ok()) ++ok;
                if (i == kWrites - 1) all.set_value();
            });
        all.get_future().wait();
        EXPECT_EQ(ok.load(), kWrites);
        // Stop() gives -1 for a server that dies of the signal or outlasts its ten seconds, so 0
        // means that it handled SIGTERM and left by itself.
        EXPECT_EQ(server_->Stop(), 0) << "a drain did not exit 0";
        // The client hears that its server has gone.
        EXPECT_EQ(db.Get("w/1").first.error, DbError::Offline);
    }
    // Every acknowledged write is in the store, as the next server finds it.
    server_ = StartServer();
    ASSERT_TRUE(server_->started());
    auto reopened = Connect();
    // This uses the backend without a TreeClient, so the session has to be opened and proved by
    // hand before the tree can be read.
    const SessionId s = reopened->OpenSession();
    ASSERT_TRUE(reopened->Prove(s, {kAccountIdentity, "acc9", SecureRandomHex(32)}).ok());
    // The writes went to "w/0" up to "w/49", so one lost write would leave 49 children.
    EXPECT_EQ(reopened->Get(s, {"w"}).value.size(), 50u);
}

TEST_P(TreeServerTest, OneStoreFileServesOneServerProcess) {
    if (GetParam() != Store::File) GTEST_SKIP() << "PostgreSQL is shared by design";
    ServerProcess second({"--keys", (dir_.path() / "keys").string(), "--store", store().string()});
    // The fixture's server still holds the file. The second one ends without printing a port, its
    // stdout closes, and the constructor stops reading with the port still 0.
    EXPECT_FALSE(second.started());
    EXPECT_EQ(second.Wait(10s), 1);
}

TEST_P(TreeServerTest, ASessionOfAnotherPeerIsRefusedAndManyRefusalsDropOnlyTheirSender) {
    auto honest = Connect();
    const SessionId mine = honest->OpenSession();
    // Session number 0 stands for a session that could not be opened.
    ASSERT_NE(mine, 0u);
    ASSERT_TRUE(honest->Prove(mine, {kAccountIdentity, "acc1", SecureRandomHex(32)}).ok());

    auto other = Connect();
    // The number is a valid session, but of the other connection. The answer is Offline, as for a
    // lost session, and not Denied, which is what the rules would give.
    EXPECT_EQ(other->Get(mine, {"x"}).status.error, DbError::Offline)
        << "a peer reached a session it did not open";
    const SessionId theirs = other->OpenSession();
    int refused = 0;
    // The rules deny "ro", so each answered write adds one refusal to this peer's account. The
    // loop ends when the server drops the connection, and 500 is the bound that turns a missing
    // limit into a failure instead of an endless run.
    for (int i = 0; i < 500 && other->connected(); ++i)
        if (other->Update(theirs, {{{"ro"}, i}}).error == DbError::Denied) ++refused;
    EXPECT_FALSE(other->connected()) << "refused " << refused << " times and still served";
    // A handful of refusals is normal for an honest client, so the drop must not come within the
    // first ten.
    EXPECT_GT(refused, 10);
    EXPECT_TRUE(honest->Update(mine, {{{"x"}, 1}}).ok()) << "the honest peer was dropped too";
}

TEST_P(TreeServerTest, AServerKilledMidUpdateLeavesNoTornTree) {
    constexpr int kKeys = 8;
    // Both rounds need the same secret: the first claims the account "writer" in a store that
    // outlives the kill, and another secret in the second would be refused with BadCredential.
    const std::string secret = SecureRandomHex(32);
    // Each round ends when the writer's connection times out (ENet's few seconds).
    for (int round = 0; round < 2; ++round) {
        auto backend = Connect();
        const SessionId s = backend->OpenSession();
        ASSERT_TRUE(backend->Prove(s, {kAccountIdentity, "writer", secret}).ok());
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (long i = 1; !stop; ++i) {
                std::vector<TreeWrite> writes;
                // One update gives all eight keys the same number. A tree with k0 at 41 and k7 at
                // 42 would hold parts of two updates, which is what the last check looks for.
                for (int k = 0; k < kKeys; ++k)
                    writes.push_back({{"t", "k" + std::to_string(k)}, i});
                // The kill makes an update fail and this return ends the thread, so join() below
                // takes as long as the client needs to notice that the server is gone.
                if (!backend->Update(s, writes).ok()) return;
            }
        });
        // The kill comes after 100 ms in the first round and 170 ms in the second, so that it
        // strikes at different points of the stream of updates.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 70 * round));
        server_->Kill();
        writer.join();
        stop = true;

        // The new process starts before the assignment destroys the old object. It can open the
        // file store because Kill() has already waited for the old process to end.
        server_ = StartServer();
        ASSERT_TRUE(server_->started());
        auto store = Connect();
        const SessionId reader = store->OpenSession();
        // Each round reads as a new account, "r0" then "r1", because the random secret isn't kept
        // and the first round's claim is still in the store.
        ASSERT_TRUE(store
                        ->Prove(reader, {kAccountIdentity, "r" + std::to_string(round),
                                         SecureRandomHex(32)})
                        .ok());
        const nlohmann::json t = store->Get(reader, {"t"}).value;
        // All eight keys must be there, which also requires that at least one update was finished
        // before the kill.
        ASSERT_EQ(t.size(), static_cast<std::size_t>(kKeys)) << t.dump();
        for (const auto& [key, value] : t.items()) EXPECT_EQ(value, t["k0"]) << t.dump();
    }
}

TEST_P(TreeServerTest, TwoServersOnOnePostgresShareTheTreeAndItsListeners) {
    if (GetParam() != Store::Postgres) GTEST_SKIP() << "one server process per file";
    std::unique_ptr<ServerProcess> second = StartServer();
    ASSERT_TRUE(second->started());
    // One key serves for both connections, as the two servers were started on the same key folder.
    TreeClient reader(Connect()), writer(Connect(second.get()));
    const std::string secret = Sync(reader).SignInNewAccount("r1");
    Sync(writer).SignInNewAccount("w1");
    // The first proof of an unknown id claims it, so a second server that didn't know of r1 would
    // accept this secret. The refusal shows that it looks at the shared store.
    EXPECT_EQ(Sync(writer).Prove(kAccountIdentity, "r1", SecureRandomHex(32)).error,
              DbError::BadCredential)
        << "a claim made through one server did not hold on the other";
    std::future<void> changed = Sync(reader).ListenUntil("room/state", "open");
    ASSERT_TRUE(Sync(writer).Set("room/state", "open").ok());
    EXPECT_EQ(changed.wait_for(5s), std::future_status::ready)
        << "a write through the second server was not heard through the first";

    // Increments through both servers at once: the records' locks lose none.
    constexpr int kEach = 30;
    std::atomic<int> done{0}, failed{0};
    std::promise<void> all;
    // Here the rival transactions run in two processes, so a lock inside one server could not
    // protect the counter. 30 from each side must give 60.
    auto increment = [&](TreeClient& client) {
        client.Transaction(
            "counter",
            [](const nlohmann::json& v) -> std::optional<nlohmann::json> {
                return v.is_null() ? 1 : v.get<int>() + 1;
            },
            [&](const DbStatus& s, const Snapshot&) {
                if (!s.ok()) ++failed;
                if (++done == 2 * kEach) all.set_value();
            });
    };
    for (int i = 0; i < kEach; ++i) {
        increment(reader);
        increment(writer);
    }
    all.get_future().wait();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(Sync(reader).Value("counter"), 2 * kEach);
}

// The credentials row of `key` on the test's database, as the store keeps it ("" when none).
std::string StoredDigest(const std::string& conninfo, const std::string& key) {
    PGconn* db = PQconnectdb(conninfo.c_str());
    const char* params[] = {key.c_str()};
    PGresult* r = PQexecParams(db, "SELECT digest FROM tharnvale_credentials WHERE id = $1", 1,
                               nullptr, params, nullptr, nullptr, 0);
    // PQgetvalue points into the result, so the text is copied before PQclear frees it. A failed
    // query has no rows and gives "" as well.
    const std::string out = PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(db);
    return out;
}

// A store from before salted verifiers kept a bare SHA-256 digest, in hexadecimal: the server
// accepts it once and replaces it with a verifier, as the embedded file does, and refuses a
// wrong secret or one of a single repeated digit either way.
TEST_P(TreeServerTest, AnOldPostgresDigestIsAcceptedOnceAndReplacedByASaltedVerifier) {
    if (GetParam() != Store::Postgres) GTEST_SKIP() << "the embedded store's own tests cover it";
    const std::string secret = SecureRandomHex(32);
    std::string oldDigest;
    for (unsigned char c : Sha256(secret)) {
        static const char* hex = "0123456789abcdef";
        // Each byte becomes two digits, high half first: 0xA7 gives 10 and 7, written "a7".
        oldDigest += hex[c >> 4];
        oldDigest += hex[c & 15];
    }
    {
        // The row is planted through a connection of the test's own. The server has already
        // started on this fresh database, and the insert needs the table to exist by now.
        PGconn* db = PQconnectdb(conninfo_.c_str());
        const char* params[] = {"account/old", oldDigest.c_str()};
        PGresult* r =
            PQexecParams(db, "INSERT INTO tharnvale_credentials (id, digest) VALUES ($1, $2)", 2,
                         nullptr, params, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(r);
        PQfinish(db);
    }
    TreeClient client(Connect());
    Sync db(client);
    enum class Row { Unchanged, NewVerifier, None };
    struct Step {
        const char* what;
        const char* id;
        std::string secret;
        DbError error;
        Row row;
    };
    // The order matters. The first two steps must leave the old digest in place for the third,
    // which replaces it, and the fourth and fifth then test the new verifier.
    const Step steps[] = {
        {"a wrong secret for the old digest", "old", SecureRandomHex(32), DbError::BadCredential,
         Row::Unchanged},
        {"the one-digit secret for the old digest", "old", std::string(64, '0'),
         DbError::BadCredential, Row::Unchanged},
        {"the right secret for the old digest", "old", secret, DbError::None, Row::NewVerifier},
        {"the right secret again", "old", secret, DbError::None, Row::Unchanged},
        {"a wrong secret for the verifier", "old", SecureRandomHex(32), DbError::BadCredential,
         Row::Unchanged},
        {"a one-digit secret for a new id", "plain", std::string(64, '7'), DbError::BadCredential,
         Row::None},
        {"a new id's first proof", "fresh", secret, DbError::None, Row::NewVerifier},
    };
    for (const Step& step : steps) {
        const std::string key = std::string("account/") + step.id;
        // The row is read straight from the database before and after the proof, so a step is
        // judged by what was stored as well as by the answer.
        const std::string before = StoredDigest(conninfo_, key);
        EXPECT_EQ(db.Prove(kAccountIdentity, step.id, step.secret).error, step.error) << step.what;
        const std::string after = StoredDigest(conninfo_, key);
        switch (step.row) {
            case Row::Unchanged:
                EXPECT_EQ(after, before) << step.what;
                break;
            case Row::None:
                EXPECT_EQ(after, "") << step.what;
                break;
            case Row::NewVerifier:
                EXPECT_NE(after, before) << step.what;
                // rfind with position 0 can match at the very start alone, so this tests for a
                // prefix. For the new id `before` was "", so being different isn't enough to show
                // that a verifier was written.
                EXPECT_EQ(after.rfind("$argon2id$", 0), 0u) << step.what << ": " << after;
                break;
        }
    }
    EXPECT_NE(StoredDigest(conninfo_, "account/old"), StoredDigest(conninfo_, "account/fresh"))
        << "one secret gave two ids the same verifier: not salted";
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a tharnvale-server with `arguments` (a shell line) to its end: what it said on
// stdout and stderr, and its exit status (-1 when it did not exit by itself).
struct ServerRun {
    std::string said;
    int exit = -1;
};
// The arguments pass through a shell, so callers have to quote their paths. Stderr is joined to
// stdout, which lets a test count all the lines the server wrote.
ServerRun RunServerToItsEnd(const std::string& arguments) {
    ServerRun run;
    const std::string command =
        engine::testing::ServerExecutable().string() + " " + arguments + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) run.said += buffer;
    // The output has been read to its end before this point. pclose then waits for the process and
    // returns a wait status, which has to be unpacked to get the exit code.
    const int status = ::pclose(p);
    if (WIFEXITED(status)) run.exit = WEXITSTATUS(status);
    return run;
}

// `--store` naming another program's SQLite file or a device: one line on stderr and exit 1
// before anything is made, the file and its folder as they were.
TEST(TreeServerStoreFile, AnotherProgramsFileOrADeviceIsRefusedUntouched) {
    TempDir dir;
    const auto foreign = dir.path() / "theirs.sqlite3";
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "PRAGMA application_id = 1234; PRAGMA user_version = 1; CREATE "
                               "TABLE notes (body text); INSERT INTO notes VALUES ('mine');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The database is closed before its bytes are taken, so the copy shows the finished file
        // and any later difference comes from the server.
        sqlite3_close(raw);
    }
    const std::string foreignBytes = FileBytes(foreign);
    struct Case {
        const char* what;
        std::filesystem::path store;
    };
    const Case cases[] = {{"another program's file", foreign}, {"a device", "/dev/null"}};
    for (const Case& c : cases) {
        const auto keys = dir.path() / "keys";
        const auto [said, exit] =
            RunServerToItsEnd("--db-port 0 --bind 127.0.0.1 --keys '" + keys.string() +
                              "' --store '" + c.store.string() + "'");
        EXPECT_EQ(exit, 1) << c.what << ": " << said;
        // Stdout is counted too, so a single line also means that no port was announced before the
        // refusal.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.store.string()), std::string::npos) << c.what << ": " << said;
        EXPECT_FALSE(std::filesystem::exists(keys)) << c.what << ": keys were made";
        // These are the names of a lock file and of SQLite's journal, write-ahead log and shared
        // memory. Any of them would show that the server had begun to use the store.
        for (const char* beside : {".lock", "-journal", "-wal", "-shm"})
            EXPECT_FALSE(std::filesystem::exists(c.store.string() + beside))
                << c.what << " got " << beside;
    }
    EXPECT_EQ(FileBytes(foreign), foreignBytes) << "the other program's file was changed";
}

// A flood guard set to nothing, or past what a counter of a second holds, is a typo: the
// server refuses to start, naming the option.
TEST(TreeServerOptions, AClientRateOutOfRangeIsRefusedByName) {
    TempDir dir;
    for (const char* rate : {"0", "-5", "many", "1000001"}) {
        const auto [said, exit] =
            RunServerToItsEnd("--db-port 0 --keys '" + (dir.path() / "keys").string() +
                              "' --client-rate '" + rate + "'");
        // A bad option exits with 2, while a store that can't be used exits with 1, so the two
        // kinds of refusal can be told apart.
        EXPECT_EQ(exit, 2) << rate << ": " << said;
        EXPECT_NE(said.find("--client-rate: '" + std::string(rate) + "'"), std::string::npos)
            << said;
    }
}

// What a client does with the tree, each flow on a client far behind a lossy relay, while
// another (near) talks to the server straight.
struct RelayedTreeFlow {
    const char* what;
    std::function<void(TreeClient& far, TreeClient& near)> run;
};

// The flows run in this order on one tree and one pair of clients, so they keep to separate paths:
// "far", "u", "count", "news" and "ro". A new flow needs a path of its own as well.
const RelayedTreeFlow kRelayedTreeFlows[] = {
    {"values set and read back",
     [](TreeClient& far, TreeClient&) {
         Sync db(far);
         for (int i = 0; i < 10; ++i) ASSERT_TRUE(db.Set("far/" + std::to_string(i), i).ok()) << i;
         EXPECT_EQ(db.Value("far").size(), 10u);
         ASSERT_TRUE(db.Remove("far/3").ok());
         EXPECT_EQ(db.Value("far").size(), 9u);
     }},
    {"an update of several keys at once",
     [](TreeClient& far, TreeClient&) {
         Sync db(far);
         ASSERT_TRUE(db.Update({{"u/a", 1}, {"u/b", 2}}).ok());
         EXPECT_EQ(db.Value("u"), (nlohmann::json{{"a", 1}, {"b", 2}}));
     }},
    {"transactions of two clients lose no increment",
     [](TreeClient& far, TreeClient& near) {
         std::promise<void> farDone, nearDone;
         auto count = [](TreeClient& c, int times, std::promise<void>& done) {
             // count() returns before its callbacks have run, so the remaining number lives in
             // shared memory that they keep alive. `done` is a reference and has to outlive them
             // in the caller.
             auto left = std::make_shared<std::atomic<int>>(times);
             for (int i = 0; i < times; ++i)
                 c.Transaction(
                     "count",
                     [](const nlohmann::json& v) -> std::optional<nlohmann::json> {
                         return v.is_null() ? 1 : v.get<int>() + 1;
                     },
                     [&done, left](const DbStatus& s, const Snapshot&) {
                         EXPECT_TRUE(s.ok()) << s.ToString();
                         if (--*left == 0) done.set_value();
                     });
         };
         // Neither call waits, so both clients' transactions are under way together and compete
         // for the same counter: 5 and 5 must give 10.
         count(far, 5, farDone);
         count(near, 5, nearDone);
         ASSERT_EQ(farDone.get_future().wait_for(60s), std::future_status::ready);
         ASSERT_EQ(nearDone.get_future().wait_for(60s), std::future_status::ready);
         EXPECT_EQ(Sync(near).Value("count"), 10);
     }},
    {"a listener hears the other client's write",
     [](TreeClient& far, TreeClient& near) {
         std::future<void> heard = Sync(far).ListenUntil("news", "late");
         ASSERT_TRUE(Sync(near).Set("news", "late").ok());
         EXPECT_EQ(heard.wait_for(20s), std::future_status::ready);
     }},
    {"a refusal comes back named",
     [](TreeClient& far, TreeClient&) {
         EXPECT_EQ(Sync(far).Set("ro", 1).error, DbError::Denied);
         EXPECT_FALSE(Sync(far).Get("ro").second.exists()) << "the refused write landed";
     }},
};

TEST_P(TreeServerTest, EveryFlowCompletesOverALossyNetwork) {
    if (GetParam() != Store::File) GTEST_SKIP() << "the wire's concern, not the store's";
    engine::testing::LossyRelay relay(server_->endpoint().port, {});
    ASSERT_NE(relay.port(), 0) << "the relay did not start";
    std::string error;
    // The relay stands between client and server but has no part in the proof, so the client still
    // expects the server's own key.
    auto relayed = RemoteTreeBackend::Connect({"127.0.0.1", relay.port()}, key_, 10s, &error);
    ASSERT_TRUE(relayed) << error;
    ClientOptions slow;
    // Lost packets have to be sent again, so a call from the far client gets more time before it
    // counts as failed.
    slow.timeout = std::chrono::seconds(20);
    TreeClient far(relayed, slow), near(Connect());
    Sync(far).SignInNewAccount("far1");
    Sync(near).SignInNewAccount("near1");
    for (const RelayedTreeFlow& flow : kRelayedTreeFlows) {
        SCOPED_TRACE(flow.what);
        flow.run(far, near);
        // An ASSERT inside a flow leaves just that lambda. Without this check the later flows
        // would run on after a broken one.
        if (HasFatalFailure()) return;
    }
    // This has to come last, as stopping the relay cuts the far client off. A count of zero would
    // mean that the flows had met no loss at all.
    EXPECT_GT(relay.Stop(), 0) << "the relay dropped nothing: the test proves nothing";
}

INSTANTIATE_TEST_SUITE_P(Stores, TreeServerTest, ::testing::Values(Store::File, Store::Postgres),
                         [](const auto& info) {
                             // The name becomes the suffix of each test, as in
                             // "Stores/TreeServerTest.OneStoreFileServesOneServerProcess/File", so
                             // a filter can pick one store.
                             return std::string(info.param == Store::File ? "File" : "Postgres");
                         });

}  // namespace
}  // namespace engine::db
