// The database service in this process over a real NetServer, on a back end whose proofs
// wait for the test: a slow proof holds up neither another peer nor the network thread,
// and the proving peer's later requests are answered after it, in the order sent.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/secure_random.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/db/tree_service.h"
#include "engine/net/net_server.h"

namespace engine::db {
namespace {

using namespace std::chrono_literals;

// Proofs wait until Release(); every call is logged in the order the back end ran it.
class GatedBackend final : public ITreeBackend {
public:
    SessionId OpenSession() override { return ++sessions_; }
    void CloseSession(SessionId) override {}
    DbStatus Prove(SessionId session, const Credential&) override {
        entered_.set_value();
        gate_.wait();
        Log("prove " + std::to_string(session));
        return DbStatus::Ok();
    }
    ReadResult Get(SessionId session, const Path&) override {
        Log("get " + std::to_string(session));
        return {DbStatus::Ok(), 1};
    }
    DbStatus Update(SessionId, const std::vector<TreeWrite>&) override { return DbStatus::Ok(); }
    ReadResult Transaction(SessionId, const Path&, const TransactionFunction&) override {
        return {DbStatus::Ok(), nullptr};
    }
    std::uint64_t ChangeCount() override { return 0; }

    void WaitForProof() { entered_future_.wait(); }
    void Release() { release_.set_value(); }
    std::vector<std::string> log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    void Log(std::string line) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(line));
    }
    std::atomic<SessionId> sessions_{0};
    std::promise<void> entered_, release_;
    std::future<void> entered_future_ = entered_.get_future();
    std::shared_future<void> gate_ = release_.get_future().share();
    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST(TreeService, ASlowProofHoldsUpNoOtherPeerAndItsOwnLaterRequestsWaitForIt) {
    const net::KeyPair keys = net::KeyPair::Generate();
    std::string error;
    std::unique_ptr<net::NetServer> server =
        net::NetServer::Start("127.0.0.1", 0, keys, {}, &error);
    ASSERT_TRUE(server) << error;
    auto backend = std::make_shared<GatedBackend>();
    TreeService service(*server, backend);
    // The server's own loop: its network thread serves and delivers finished proofs.
    struct Loop {
        std::atomic<bool> stop{false};
        std::thread thread;
        ~Loop() {
            stop = true;
            thread.join();
        }
    } loop;
    loop.thread = std::thread([&] {
        while (!loop.stop) {
            server->Service(5ms, service);
            service.DeliverProofs();
        }
    });
    {
        const net::Endpoint at{"127.0.0.1", server->port()};
        auto prover = RemoteTreeBackend::Connect(at, keys.publicKey(), 5s, &error);
        auto other = RemoteTreeBackend::Connect(at, keys.publicKey(), 5s, &error);
        ASSERT_TRUE(prover && other) << error;
        const SessionId proving = prover->OpenSession();
        auto proof = std::async(std::launch::async, [&] {
            return prover->Prove(proving, {kAccountIdentity, "a1", SecureRandomHex(32)});
        });
        backend->WaitForProof();

        auto othersRead = std::async(std::launch::async, [&] {
            const SessionId s = other->OpenSession();
            return other->Get(s, {"x"}).status;
        });
        const bool answered = othersRead.wait_for(5s) == std::future_status::ready;
        auto ownRead =
            std::async(std::launch::async, [&] { return prover->Get(proving, {"x"}).status; });
        std::this_thread::sleep_for(100ms);  // let the read reach the server behind the proof
        backend->Release();
        EXPECT_TRUE(answered) << "another peer waited for a proof";
        EXPECT_TRUE(othersRead.get().ok());
        EXPECT_TRUE(proof.get().ok());
        EXPECT_TRUE(ownRead.get().ok());
        const std::vector<std::string> log = backend->log();
        const std::vector<std::string> expected = {"get 2", "prove 1", "get 1"};
        EXPECT_EQ(log, expected) << "the prover's read ran before its proof was answered";
    }
}

}  // namespace
}  // namespace engine::db
