// Summon rooms' names: written in the device's number culture, read in either, and names
// that are no sign's read as nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/online/room_names.h"

namespace tharnvale {
namespace {

// The id contains hyphens but no underscore, so it stays a single part when a name is split at its
// underscores.
constexpr const char* kId = "0b7e4d3c-1111-4222-8333-944455556666";

// A number is rounded to one decimal and padded to at least two integer digits, with the sign in
// front and not counted: -5.67 gives -05.7. Longer numbers are not cut (1234.56 gives 1234.6),
// rounding may carry over (9.96 gives 10.0), and a small negative keeps its sign (-0.04 gives
// -00.0).
TEST(RoomNames, ThePositionIsWrittenWithTwoIntegerDigitsOneDecimalAndTheCulturesSeparator) {
    struct Case {
        engine::Vector3 at;
        char separator;
        const char* name;
        const char* expected;
    } cases[] = {
        {{12.34f, -5.67f, 300.01f}, '.', "Ann", "12.3_-05.7_300.0_Ann_"},
        {{12.34f, -5.67f, 300.01f}, ',', "Ann", "12,3_-05,7_300,0_Ann_"},
        {{0, 0.05f, -0.04f}, '.', "Bo", "00.0_00.1_-00.0_Bo_"},
        {{1234.56f, 9.96f, -100}, '.', "Al_Ric", "1234.6_10.0_-100.0_Al_Ric_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRoomName(c.at, c.name, kId, c.separator), std::string(c.expected) + kId)
            << c.expected;
}

// A name needs three numbers, a summoner and something after it, parted by underscores. Each
// number may use its own separator or none, as the mixed third row shows. Because the split is at
// underscores, the summoner Al_Ric is read back as Al, although the writer keeps the full name.
TEST(RoomNames, ANameIsReadWithEitherSeparatorAndTheSummonerIsThePartBeforeTheNamesUnderscore) {
    struct Case {
        const char* name;
        std::optional<engine::Vector3> at;
        const char* summoner;
    } cases[] = {
        {"12.3_-05.7_300.0_Ann_id", engine::Vector3{12.3f, -5.7f, 300}, "Ann"},
        {"12,3_-05,7_300,0_Ann_id", engine::Vector3{12.3f, -5.7f, 300}, "Ann"},
        {"12,3_-05.7_300_Ann_id", engine::Vector3{12.3f, -5.7f, 300}, "Ann"},
        {"01.0_02.0_03.0_Al_Ric_id", engine::Vector3{1, 2, 3}, "Al"},
        // No sign's: too few parts, numbers that do not read, or are not finite.
        {"12.3_-05.7_300.0_Ann", std::nullopt, ""},
        {"12.3_-05.7_Ann_id_x", std::nullopt, ""},
        {"1.2.3_0_0_Ann_id", std::nullopt, ""},
        {"1,2.3_0_0_Ann_id", std::nullopt, ""},
        {"1 000_0_0_Ann_id", std::nullopt, ""},
        {"NaN_0_0_Ann_id", std::nullopt, ""},
        {"Infinity_0_0_Ann_id", std::nullopt, ""},
        {"__0_Ann_id", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"12.3_-05.7_300.0_Ann_host", engine::Vector3{12.3f, -5.7f, 300}, "Ann"},
    };
    for (const Case& c : cases) {
        const std::optional<SummonRoomName> read = ReadRoomName(c.name);
        // Both sides must agree on whether the name is a sign at all. This has to stop the test on
        // a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(read.has_value(), c.at.has_value()) << c.name;
        if (!read) continue;
        EXPECT_NEAR(read->position.x, c.at->x, 1e-4f) << c.name;
        EXPECT_NEAR(read->position.y, c.at->y, 1e-4f) << c.name;
        EXPECT_NEAR(read->position.z, c.at->z, 1e-4f) << c.name;
        EXPECT_EQ(read->summoner, c.summoner) << c.name;
    }
}

// Reading gives back the written tenth and not the original position: 7.06 is written as 07.1 and
// read as 7.1. The narrow tolerance therefore applies to the rounded value, and -43.21 comes back
// as -43.2.
TEST(RoomNames, WhatEitherCultureWritesTheOtherReadsToATenth) {
    const engine::Vector3 at{-43.21f, 0.5f, 7.06f};
    for (char separator : {'.', ','}) {
        const std::optional<SummonRoomName> read =
            ReadRoomName(FormatRoomName(at, "Ann", kId, separator));
        ASSERT_TRUE(read) << separator;
        EXPECT_NEAR(read->position.x, -43.2f, 1e-4f);
        EXPECT_NEAR(read->position.y, 0.5f, 1e-4f);
        EXPECT_NEAR(read->position.z, 7.1f, 1e-4f);
    }
}

}  // namespace
}  // namespace tharnvale
