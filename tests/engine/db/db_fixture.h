#pragma once
// A tree store in a fresh folder and blocking forms of the client's operations, so that a
// test reads as a sequence of steps. Each blocking call also checks that the completion
// came on another thread than the caller's.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/core/secure_random.h"
#include "engine/db/sqlite_tree_backend.h"
#include "engine/db/tree_client.h"

namespace engine::db::testing {

// Open to anyone signed in, except "ro" (read only) and "mine/$acc" (own account only).
inline const char* kTestRules = R"({
  "links": {"ext": "links/$id"},
  "rules": [
    {"path": "", "read": ["signedIn"], "write": ["signedIn"]},
    {"path": "ro", "read": ["anyone"], "write": ["nobody"]},
    {"path": "mine/$acc", "read": ["own:$acc"], "write": ["own:$acc"]},
    {"path": "links/$id", "read": ["proven:ext:$id"], "write": ["proven:ext:$id && value:own"]}
  ]})";

inline AccessRules TestRules() {
    std::string error;
    auto rules = AccessRules::Parse(nlohmann::json::parse(kTestRules), &error);
    EXPECT_TRUE(rules) << error;
    return *rules;
}

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tharnvale-db-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::shared_ptr<SqliteTreeBackend> OpenStore(const std::filesystem::path& file,
                                                    nlohmann::json seed = {{"ro", 900}}) {
    std::string error;
    std::shared_ptr<SqliteTreeBackend> store =
        SqliteTreeBackend::Open(file, TestRules(), seed, &error);
    EXPECT_TRUE(store) << error;
    return store;
}

// Blocking calls over a client.
class Sync {
public:
    explicit Sync(TreeClient& client) : client_(client) {}

    DbStatus Prove(const std::string& identity, const std::string& id, const std::string& secret) {
        return Wait([&](auto done) { client_.Prove({identity, id, secret}, done); });
    }
    std::string SignInNewAccount(const std::string& id) {
        const std::string secret = SecureRandomHex(32);
        EXPECT_TRUE(Prove(kAccountIdentity, id, secret).ok());
        return secret;
    }
    // Attaches a listener to `path` and waits until it is attached; the future is ready
    // once the listener hears the node hold `value`.
    std::future<void> ListenUntil(const std::string& path, nlohmann::json value) {
        auto heard = std::make_shared<std::promise<void>>();
        auto once = std::make_shared<std::atomic<bool>>(false);
        std::future<void> future = heard->get_future();
        std::promise<DbStatus> attached;
        client_.Listen(
            path, TreeClient::ListenKind::Value,
            [heard, once, value](const Snapshot& s) {
                if (s.value() == value && !once->exchange(true)) heard->set_value();
            },
            [&attached](const DbStatus& s) { attached.set_value(s); });
        const DbStatus status = attached.get_future().get();
        EXPECT_TRUE(status.ok()) << status.ToString();
        return future;
    }
    std::pair<DbStatus, Snapshot> Get(const std::string& path) {
        std::promise<std::pair<DbStatus, Snapshot>> p;
        const auto caller = std::this_thread::get_id();
        client_.Get(path, [&](const DbStatus& s, const Snapshot& snap) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            p.set_value({s, snap});
        });
        return p.get_future().get();
    }
    nlohmann::json Value(const std::string& path) { return Get(path).second.value(); }
    DbStatus Set(const std::string& path, nlohmann::json v) {
        return Wait([&](auto done) { client_.Set(path, v, done); });
    }
    DbStatus Remove(const std::string& path) {
        return Wait([&](auto done) { client_.Remove(path, done); });
    }
    DbStatus Update(TreeClient::Writes writes) {
        return Wait([&](auto done) { client_.Update(writes, done); });
    }

private:
    template <class Start>
    DbStatus Wait(Start start) {
        std::promise<DbStatus> p;
        const auto caller = std::this_thread::get_id();
        start([&](const DbStatus& s) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            p.set_value(s);
        });
        return p.get_future().get();
    }
    TreeClient& client_;
};

}  // namespace engine::db::testing
