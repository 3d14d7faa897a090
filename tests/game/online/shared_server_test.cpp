// The game's database client on two tharnvale-server processes sharing one PostgreSQL, as
// two players' machines would be: a sign-in marker rewritten through the second server ends
// the sign-in made through the first, as it does on one file.

#include <gtest/gtest.h>

#include <optional>

#include "engine/db/remote_tree_backend.h"
#include "engine/store/prefs.h"
#include "online_fixture.h"
#include "tests/engine/servers/postgres_cluster.h"
#include "tests/engine/servers/server_process.h"

namespace tharnvale {
namespace {

using namespace std::chrono_literals;

// Two server processes are started over one fresh PostgreSQL database and one key directory, so a
// single public key serves for connecting to either. The test signs in through the first, then
// proves the same account on the second and rewrites its AbAcc value there. The game, still
// connected to the first server only, must notice the change and report a disconnect.
class SharedServerTest : public testing::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        engine::testing::PostgresCluster* cluster = nullptr;
        THARNVALE_NEED_POSTGRES(cluster);
        const std::string conninfo = cluster->FreshDatabase();
        for (auto* server : {&first_, &second_}) {
            *server = std::make_unique<engine::testing::ServerProcess>(std::vector<std::string>{
                "--keys", (profile.path() / "server-keys").string(), "--postgres", conninfo});
            ASSERT_TRUE((*server)->started());
        }
        std::string error;
        key_ =
            *engine::net::ReadPublicKeyFile(profile.path() / "server-keys" / "server.pub", &error);
    }
    std::shared_ptr<engine::db::RemoteTreeBackend> Connect(engine::testing::ServerProcess& server) {
        std::string error;
        auto backend = engine::db::RemoteTreeBackend::Connect(server.endpoint(), key_, 5s, &error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    std::unique_ptr<engine::testing::ServerProcess> first_, second_;
    engine::net::PublicKey key_{};
};

TEST_F(SharedServerTest, AMarkerRewrittenThroughAnotherServerEndsThisSignIn) {
    // The backend has to be set before the registration check starts, so that the whole sign-in
    // runs through the first server.
    Db().SetDatabase(Connect(*first_));
    UserAuthorization::SetGuidAsGuest(false);
    bool ready = false;
    Db().StartWithCheckOfReg([&] { ready = true; });
    ASSERT_TRUE(PumpUntil([&] { return ready; }));
    // An optional tells "no answer yet" from an account whose list came back empty.
    std::optional<AccountCharacterList> list;
    Db().UploadCharList([&](const AccountCharacterList& l) { list = l; });
    ASSERT_TRUE(PumpUntil([&] { return list.has_value(); }));
    // Still being connected here ties the later disconnect to the rewritten marker.
    EXPECT_FALSE(Disconnected());

    // The second session proves itself with this profile's own guid and stored secret, so the
    // server sees the same account arriving from elsewhere.
    const std::string secret =
        engine::Prefs::Open(profile.path())->GetString("Qelt_Cashed_Guid_Secret");
    auto other = Connect(*second_);
    const auto session = other->OpenSession();
    ASSERT_TRUE(other->Prove(session, {"account", UserAuthorization::CurrentGUID, secret}).ok());
    ASSERT_TRUE(
        other
            ->Update(session, {{*engine::db::ParsePath("AccountsData/" +
                                                       UserAuthorization::CurrentGUID + "/AbAcc"),
                                "12345"}})
            .ok());
    EXPECT_TRUE(PumpUntil([&] { return Disconnected(); }, 2000));
}

}  // namespace
}  // namespace tharnvale
