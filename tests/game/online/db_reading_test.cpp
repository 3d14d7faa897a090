#include "game/online/db_reading.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace tharnvale::db_reading {
namespace {

using engine::db::Snapshot;
using nlohmann::json;

// Stored bytes are not checked for UTF-8 at the write, so a reader meets any of them; what
// it says about a bad value must not throw where it quotes the value.
TEST(DbReading, AValueOrKeyThatIsNotUtf8IsNamedInTheLogWithoutThrowing) {
    const std::string bad = "x\xff\xfe";
    json withBadKey = json::object();
    withBadKey[bad] = "v";
    json withBadLeaf = json::object();
    withBadLeaf["k"] = bad;
    const Snapshot cases[] = {Snapshot("n", bad), Snapshot("n", withBadKey),
                              Snapshot("n", withBadLeaf)};
    engine::Log::SetStderr(false);
    for (const Snapshot& node : cases) {
        engine::LogCapture log;
        int number = -1;
        std::string text = "unset";
        EXPECT_NO_THROW(number = ReadInt(node, "Ch/x/Level"));
        EXPECT_NO_THROW(text = ReadText(node, "Ch/x/name"));
        EXPECT_EQ(number, 0);
        EXPECT_TRUE(log.Contains("Ch/x/Level"));
        EXPECT_TRUE(log.Contains("\xEF\xBF\xBD")) << "the bad bytes are shown replaced";
        if (node.value().is_string()) {
            EXPECT_EQ(text, bad) << "a text is handed on as stored";
        }
    }
    engine::Log::SetStderr(true);
}

}  // namespace
}  // namespace tharnvale::db_reading
