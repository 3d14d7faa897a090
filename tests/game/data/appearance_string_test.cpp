/*
 * Checks the text form of a character's appearance in both directions, along with the colour text
 * inside it. The text has twelve fields parted by '_': five numbers, six colours with parts joined
 * by '#', and a list of blend weights that each end in '?'. A table of cases runs record to text
 * to record, once in the normal locale and once under one with a decimal comma, since the text
 * must not depend on it. A second table feeds in broken texts and looks for the offending field in
 * the error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "comma_locale.h"
#include "engine/core/log.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/strings/color_text.h"

namespace tharnvale {
namespace {

using engine::Color;
using ::testing::HasSubstr;

constexpr const char* kWorkedExample =
    "1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45?100?";

// Sets only the fields that differ from a new record; the last five colours in the text above are
// defaults.
CharacterWrapperData WorkedExample() {
    CharacterWrapperData r;
    r.Gender = 1;
    r.SkinColor = 0.65f;
    r.HrID = 3;
    r.FirstSpecial_ID = -1;
    r.SecondSpecial_ID = 2;
    r.HrColor = Color(0.2f, 0.1f, 0.0f, 1.0f);
    r.BlendShapes = {45, 100};
    return r;
}

// record must be written as text, and text must be read as readBack. The two records differ where
// writing loses precision.
struct AppearanceCase {
    const char* what;
    CharacterWrapperData record;
    const char* text;
    CharacterWrapperData readBack;
};

// Applies a change to a default record, so that a case names only the fields it is about.
CharacterWrapperData With(std::function<void(CharacterWrapperData&)> change) {
    CharacterWrapperData r;
    change(r);
    return r;
}

std::vector<AppearanceCase> Cases() {
    return {
        {"worked example", WorkedExample(), kWorkedExample, WorkedExample()},
        {"defaults", CharacterWrapperData{},
         "0_0.65_0_-1_-1_0#0#0#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", CharacterWrapperData{}},
        {"weights truncate toward zero", With([](auto& r) {
             // The cast cuts off the fraction: 45.9 gives 45, -3.7 gives -3 and not -4, and -0.5
             // gives a plain 0 without a sign.
             r.BlendShapes = {45.9f, -3.7f, -0.5f};
         }),
         "0_0.65_0_-1_-1_0#0#0#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45?-3?0?",
         With([](auto& r) {
             r.BlendShapes = {45, -3, 0};
         })},
        {"skin keeps two decimals", With([](auto& r) { r.SkinColor = 0.654f; }),
         "0_0.65_0_-1_-1_0#0#0#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_",
         With([](auto& r) { r.SkinColor = 0.65f; })},
        {"seven significant digits and small values", With([](auto& r) {
             // A third is written with seven digits as 0.3333333, which reads back as a slightly
             // different float, so readBack spells out that value. 1234567 just fits in seven
             // digits and survives whole.
             r.HrColor = Color(1.0f / 3.0f, 0.00001f, -0.25f, 1);
             r.LipColor = Color(1234567.0f, 0.5f, 0, 1);
         }),
         "0_0.65_0_-1_-1_0.3333333#1E-05#-0.25#1_0#0#1#1_0#0#0#1_1234567#0.5#0#1_0#0#0#0_0#0#0#"
         "0_",
         With([](auto& r) {
             r.HrColor = Color(0.3333333f, 0.00001f, -0.25f, 1);
             r.LipColor = Color(1234567.0f, 0.5f, 0, 1);
         })},
        {"no hair, male, both head objects", With([](auto& r) {
             r.HrID = -1;
             r.FirstSpecial_ID = 0;
             r.SecondSpecial_ID = 4;
             // 0.125 is exact in binary, a true tie, and it is written as 0.13: ties go away from
             // zero, not to the even digit.
             r.SkinColor = 0.125f;
         }),
         "0_0.13_-1_0_4_0#0#0#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", With([](auto& r) {
             r.HrID = -1;
             r.FirstSpecial_ID = 0;
             r.SecondSpecial_ID = 4;
             r.SkinColor = 0.13f;
         })},
    };
}

void CheckAppearanceTexts() {
    for (const AppearanceCase& c : Cases()) {
        EXPECT_EQ(c.record.SerializeData(), c.text) << c.what;
        std::string error;
        const auto read = CharacterWrapperData::Parse(c.text, &error);
        // A failed ASSERT returns from this helper only. The remaining cases are skipped, but the
        // calling test goes on.
        ASSERT_TRUE(read) << c.what << ": " << error;
        EXPECT_EQ(*read, c.readBack) << c.what;
        // The name is not part of the text, so a parsed record has the default one.
        EXPECT_EQ(read->Name, "Empty");
    }
}

class AppearanceString : public ::testing::Test {
protected:
    // SerializeData logs each text it writes, so stderr is switched off for the test and back on
    // afterwards.
    void SetUp() override { engine::Log::SetStderr(false); }
    void TearDown() override { engine::Log::SetStderr(true); }
};

TEST_F(AppearanceString, WritesAndReadsTheTwelveFields) {
    CheckAppearanceTexts();
}

TEST_F(AppearanceString, AFractionalWeightReadsAsTheWriterWritesIt) {
    const std::string prefix = "0_0.65_0_-1_-1_0#0#0#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_";
    const auto read = CharacterWrapperData::Parse(prefix + "0.5?45.9?-3.7?3e9?");
    ASSERT_TRUE(read);
    // Reading cuts off fractions just as writing does. 3e9 is beyond int and is held at
    // 2147483647, which as a float rounds up to 2147483648.
    EXPECT_THAT(read->BlendShapes, ::testing::ElementsAre(0.0f, 45.0f, -3.0f, 2147483648.0f));
    const std::string saved = read->SerializeData();
    EXPECT_EQ(saved, prefix + "0?45?-3?2147483647?");
    // The clamped 2147483647 rounds to the same float when read again, so a second round trip
    // changes nothing.
    EXPECT_EQ(CharacterWrapperData::Parse(saved), read);
}

TEST_F(AppearanceString, IsWrittenToTheLog) {
    engine::LogCapture log;
    // The returned text is dropped; only the log entry matters here.
    WorkedExample().SerializeData();
    EXPECT_TRUE(log.Contains(kWorkedExample));
}

TEST_F(AppearanceString, TheNameStaysOut) {
    CharacterWrapperData r = WorkedExample();
    r.Name = "Preset_1";
    EXPECT_EQ(r.SerializeData(), kWorkedExample);
}

class AppearanceUnderCommaLocale : public testing::CommaDecimalLocale {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        testing::CommaDecimalLocale::SetUp();
    }
    void TearDown() override {
        // Undoes the steps of SetUp in reverse order.
        testing::CommaDecimalLocale::TearDown();
        engine::Log::SetStderr(true);
    }
};

TEST_F(AppearanceUnderCommaLocale, IsTheSame) {
    CheckAppearanceTexts();
    // A decimal comma is refused even while the locale itself uses one.
    EXPECT_FALSE(CharacterWrapperData::Parse(
        "1_0,65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45?100?"));
}

struct Malformed {
    const char* text;
    const char* reason;
};

// GoogleTest finds this by argument lookup and prints the text of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.text;
}

class MalformedAppearance : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedAppearance, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(CharacterWrapperData::Parse(GetParam().text, &error)) << GetParam().text;
    // reason need only occur somewhere in the message, so the wording around it may change.
    EXPECT_THAT(error, HasSubstr(GetParam().reason));
}

// A well-formed string with one field changed at a time.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedAppearance,
    ::testing::Values(
        Malformed{"", "12 fields"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0", "12 fields"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45?_x",
                  "12 fields"},
        Malformed{"2_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "Gender"},
        Malformed{"-1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "Gender"},
        Malformed{"f_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "Gender"},
        Malformed{"1_NaN_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "SkinColor"},
        Malformed{"1_0.65_-2_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "HrID"},
        Malformed{"1_0.65_3_-7_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_",
                  "FirstSpecial_ID"},
        Malformed{"1_0.65_3_-1_2.5_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_",
                  "SecondSpecial_ID"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_", "HrColor"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_",
                  "EyeColor"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#Infinity_0#0#0#0_0#0#0#0_",
                  "LipColor"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45", "'?'"},
        Malformed{"1_0.65_3_-1_2_0.2#0.1#0#1_0#0#1#1_0#0#0#1_1#1#1#1_0#0#0#0_0#0#0#0_45??",
                  "blend weight"}));

TEST(ColorText, ReadsWhatItWrites) {
    EXPECT_EQ(SerializeColor(Color(1, 0.5f, 0, 1)), "1#0.5#0#1");
    EXPECT_EQ(ParseColor("1#0.5#0#1"), Color(1, 0.5f, 0, 1));
    // Exponents are accepted, and parts outside 0 to 1 are kept as they are, not clamped.
    EXPECT_EQ(ParseColor("1e-5#-2#3.25#0"), Color(0.00001f, -2, 3.25f, 0));
    // Refused in turn: three parts instead of four, a decimal comma, and a part that is not a
    // finite number.
    EXPECT_FALSE(ParseColor("1#0.5#0"));
    EXPECT_FALSE(ParseColor("1#0,5#0#1"));
    EXPECT_FALSE(ParseColor("1#0.5#0#NaN"));
}

}  // namespace
}  // namespace tharnvale
