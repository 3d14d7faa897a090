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

// Runs in the child: writes the same counter to every key, update after update, until killed.
[[noreturn]] void WriteForever(const std::filesystem::path& file, const std::string& secret) {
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
    }
}

TEST(KillDuringUpdate, NeverLeavesATornTree) {
    TempDir dir;
    const auto file = dir.path() / "tree.sqlite3";
    const std::string secret = SecureRandomHex(32);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteForever(file, secret);
        usleep(50000 + round * 30000);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;

        TreeClient client(OpenStore(file));
        Sync db(client);
        db.SignInNewAccount("reader" + std::to_string(round));
        const nlohmann::json t = db.Value("t");
        if (t.is_null()) continue;  // killed before the first commit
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
