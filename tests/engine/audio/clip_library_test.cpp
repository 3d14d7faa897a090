/*
 * Checks how a clip list in JSON becomes an AudioClipLibrary, without an engine or a file on disk.
 * Parse takes JSON that has already been read, a file name that serves as the prefix of its
 * messages, and a list that collects the errors. It does not give up at the first fault: the tests
 * compare both the errors and the clips that remain, since one bad entry must not silence the
 * others.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/clip_library.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;

TEST(ClipLibraryTest, ReadsClipsInFileOrder) {
    const Json json = Json::parse(R"({"clips": [{"key": "popup", "length": 0.35},
                                                 {"key": "Brave", "length": 124}]})");
    std::vector<std::string> errors;
    const AudioClipLibrary lib = AudioClipLibrary::Parse(json, "audio/clips.json", &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_THAT(lib.clips(), ElementsAre(AudioClip{"popup", 0.35f}, AudioClip{"Brave", 124.0f}));
    ASSERT_NE(lib.Find("Brave"), nullptr);
    EXPECT_EQ(lib.Find("Brave")->length, 124.0f);
    EXPECT_EQ(lib.Find("brave"), nullptr);  // keys are exact
}

TEST(ClipLibraryTest, FaultyEntriesAreNamedAndTheRestKept) {
    struct Case {
        const char* entry;
        const char* message;
    };
    // A missing, negative or non-numeric length shares one message. In the last case the repeated
    // key is refused, so the first definition, with length 1, stays in force and the length of 2
    // is ignored.
    const Case cases[] = {
        {R"({"length": 1})", "clips[1]: field 'key' must be a non-empty string"},
        {R"({"key": "", "length": 1})", "clips[1]: field 'key' must be a non-empty string"},
        {R"({"key": "x"})", "clips[1]: field 'length' of 'x' must be a number"},
        {R"({"key": "x", "length": -1})", "clips[1]: field 'length' of 'x' must be a number"},
        {R"({"key": "x", "length": "long"})", "clips[1]: field 'length' of 'x' must be a number"},
        {R"("x")", "clips[1]: expected an object"},
        {R"({"key": "good", "length": 2})", "clips[1]: field 'key': 'good' is already defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The faulty entry sits between two sound ones, which fixes its index at 1 and shows that
        // parsing carries on to the entry after it.
        const Json json = Json::parse(std::string(R"({"clips": [{"key": "good", "length": 1}, )") +
                                      c.entry + R"(, {"key": "after", "length": 3}]})");
        std::vector<std::string> errors;
        const AudioClipLibrary lib = AudioClipLibrary::Parse(json, "audio/clips.json", &errors);
        // Asserted, not just expected, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(std::string("audio/clips.json: ") + c.message));
        EXPECT_THAT(lib.clips(), ElementsAre(AudioClip{"good", 1.0f}, AudioClip{"after", 3.0f}));
    }
}

TEST(ClipLibraryTest, UnknownFieldsAreReportedButTheClipKept) {
    // An extra field costs the clip nothing because its required fields are valid; the error is
    // there to expose misspellings like this one.
    const Json json = Json::parse(R"({"clips": [{"key": "a", "length": 1, "lenght": 2}]})");
    std::vector<std::string> errors;
    const AudioClipLibrary lib = AudioClipLibrary::Parse(json, "f.json", &errors);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("f.json: clips[0]: unknown field 'lenght'")));
    EXPECT_EQ(lib.size(), 1u);
}

TEST(ClipLibraryTest, AFileWithoutAClipListIsOneError) {
    // The three texts are a list at the top level, a misspelt field name and an object where the
    // list belongs. Each gives just this one error, so the misspelt name is not reported a second
    // time as unknown.
    for (const char* text : {R"([])", R"({"clip": []})", R"({"clips": {}})"}) {
        std::vector<std::string> errors;
        const AudioClipLibrary lib = AudioClipLibrary::Parse(Json::parse(text), "f.json", &errors);
        EXPECT_THAT(errors, ElementsAre("f.json: field 'clips' must be a list of clips")) << text;
        EXPECT_EQ(lib.size(), 0u);
    }
}

}  // namespace
}  // namespace engine
