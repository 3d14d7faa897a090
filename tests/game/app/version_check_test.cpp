/*
 * Checks which values of the database's top-level vr entry the app accepts as a version. Each case
 * opens a database filled from its JSON text, hands it to the RealtimeDbProcessor, asks for the
 * check and runs frames until the answer arrives.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app_test_support.h"
#include "game/online/online_database.h"
#include "game/online/realtime_db_processor.h"

namespace tharnvale {
namespace {

using testing::AppTest;

class VersionCheckTest : public AppTest {
protected:
    void SetUp() override { StartApp(); }

    std::optional<bool> Check(const char* tree, int n) {
        std::string error;
        // A file name for each case keeps one tree from being read back in the next.
        auto store = OpenGameDatabase(profile.path() / ("db" + std::to_string(n) + ".sqlite3"),
                                      &error, nlohmann::json::parse(tree));
        EXPECT_TRUE(store) << error;
        Singleton<RealtimeDbProcessor>::Current().SetDatabase(store);
        std::optional<bool> accepted;
        app->CheckVersion([&](bool ok) { accepted = ok; });
        EXPECT_FALSE(accepted) << "answered within the call";
        for (int i = 0; i < 200 && !accepted; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Still empty if no answer came within 200 frames; that equals neither true nor false, so
        // the case fails.
        return accepted;
    }
};

TEST_F(VersionCheckTest, OnlyTheTwoVersionsOfThisBuildAreAccepted) {
    struct Case {
        const char* tree;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"vr": 900})", true},    {R"({"vr": 901})", true},    {R"({"vr": "901"})", true},
        {R"({"vr": 899})", false},   {R"({"vr": 902})", false},   {R"({"x": 1})", false},
        {R"({"vr": "9o1"})", false}, {R"({"vr": 900.5})", false}, {R"({"Ch": {"vr": 900}})", false},
    };
    int n = 0;
    for (const Case& c : cases) EXPECT_EQ(Check(c.tree, n++), c.accepted) << c.tree;
}

}  // namespace
}  // namespace tharnvale
