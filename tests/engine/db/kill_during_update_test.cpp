// A process killed while it writes never leaves a torn tree: every multi-path update is
// seen whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db_fixture.h"

namespace engine::db::testing {
namespace {

constexpr int kKeys = 8;

// Runs in the child: writes the same counter to every key, update after update, until killed,
// telling `report` the number of each update once it is committed.
[[noreturn]] void WriteForever(const std::filesystem::path& file, const std::string& secret,
                               int report) {
    std::string error;
    auto rules = AccessRules::Parse(nlohmann::json::parse(kTestRules), &error);
    auto store = SqliteTreeBackend::Open(file, *rules, {}, &error);
    if (!store) _exit(3);
    const SessionId session = store->OpenSession();
    if (!store->Prove(session, {kAccountIdentity, "writer", secret}).ok()) _exit(4);
    for (long i = 1;; ++i) {
        std::vector<TreeWrite> writes;
        for (int k = 0; k < kKeys; ++k) writes.push_back({{"t", "k" + std::to_string(k)}, i});
        // Every other update also rewrites a whole subtree, so removals are cut too.
        if (i % 2 == 0) writes.push_back({{"sub"}, nlohmann::json{{"a", i}, {"b", {{"c", i}}}}});
        if (!store->Update(session, writes).ok()) _exit(5);
        if (write(report, &i, sizeof i) != sizeof i) _exit(6);
    }
}

// Why the writer stopped by itself, from its exit status.
std::string WriterStopped(int status) {
    if (!WIFEXITED(status)) return "status " + std::to_string(status);
    switch (WEXITSTATUS(status)) {
        case 3:
            return "it could not open the store";
        case 4:
            return "its proof was refused";
        case 5:
            return "an update failed";
        case 6:
            return "its report could not be written";
        default:
            return "exit " + std::to_string(WEXITSTATUS(status));
    }
}

TEST(KillDuringUpdate, NeverLeavesATornTree) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    const std::string secret = SecureRandomHex(32);
    for (int round = 0; round < 5; ++round) {
        // Killed once it has committed this many updates, however slowly it got there (a
        // busy machine used to see it killed before its first commit, proving nothing), and
        // then at a point inside the updates that follow that differs from round to round.
        const long commits = 3 + round * 7;
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            WriteForever(file, secret, report[1]);
        }
        close(report[1]);
        long committed = 0;
        while (committed < commits && read(report[0], &committed, sizeof committed) ==
                                          static_cast<ssize_t>(sizeof committed)) {
        }
        usleep(static_cast<useconds_t>(round * 400));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself: " << WriterStopped(status);
        ASSERT_GE(committed, commits);

        TreeClient client(OpenStore(file));
        Sync db(client);
        db.SignInNewAccount("reader" + std::to_string(round));
        const nlohmann::json t = db.Value("t");
        ASSERT_FALSE(t.is_null()) << "the committed updates are gone";
        EXPECT_GE(t["k0"].get<long>(), committed);
        ASSERT_EQ(t.size(), static_cast<std::size_t>(kKeys)) << t.dump();
        for (const auto& [key, value] : t.items()) EXPECT_EQ(value, t["k0"]) << t.dump();
        const nlohmann::json sub = db.Value("sub");
        if (!sub.is_null()) {
            EXPECT_EQ(sub["a"], sub["b"]["c"]) << sub.dump();
        }
    }
}

}  // namespace
}  // namespace engine::db::testing
