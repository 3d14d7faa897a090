#include <gtest/gtest.h>

#include <optional>

#include "app_test_support.h"
#include "game/online/embedded_realtime_database.h"
#include "game/online/realtime_db_processor.h"

namespace tharnvale {
namespace {

using testing::AppTest;

class VersionCheckTest : public AppTest {
protected:
    void SetUp() override { StartApp(); }

    std::optional<bool> Check(nlohmann::json tree) {
        Singleton<RealtimeDbProcessor>::Current().SetDatabase(
            std::make_unique<EmbeddedRealtimeDatabase>(std::move(tree)));
        std::optional<bool> accepted;
        app->CheckVersion([&](bool ok) { accepted = ok; });
        EXPECT_FALSE(accepted) << "answered within the call";
        Frame();
        return accepted;
    }
};

TEST_F(VersionCheckTest, OnlyTheTwoVersionsOfThisBuildAreAccepted) {
    struct Case {
        const char* tree;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"vr": 900})", true},          {R"({"vr": 901})", true},    {R"({"vr": "901"})", true},
        {R"({"vr": 899})", false},         {R"({"vr": 902})", false},   {R"({})", false},
        {R"({"vr": "9o1"})", false},       {R"({"vr": 900.5})", false}, {R"({"vr": null})", false},
        {R"({"Ch": {"vr": 900}})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(nlohmann::json::parse(c.tree)), c.accepted) << c.tree;
}

class FailingDatabase final : public IRealtimeDatabase {
public:
    void ReadVersion(std::function<void(const VersionRead&)> done) override {
        done(VersionRead{true, 0});
    }
};

TEST_F(VersionCheckTest, AFailedReadRequestsTheDisconnectedStateAndNeverAnswers) {
    Singleton<RealtimeDbProcessor>::Current().SetDatabase(std::make_unique<FailingDatabase>());
    bool answered = false;
    app->CheckVersion([&](bool) { answered = true; });
    Frame();
    EXPECT_FALSE(answered);
    EXPECT_EQ(app->currentGameState(), GameStates::DisconnectState);
}

}  // namespace
}  // namespace tharnvale
