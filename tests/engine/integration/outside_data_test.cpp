// Asset files as they may arrive from outside: every reader (data, scene, template, window,
// animator) turns a number beyond double range, nesting thousands of levels deep and bad
// syntax into one clear error naming the file and the place, and the process goes on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui_callbacks.h"
#include "engine/ui/ui_templates.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// The smallest type the data reader can load. Its `x` must be a number, while the test files put
// an array there, so the expected "malformed JSON" error has to come from parsing, before
// from_json is used.
struct Probe {
    double x = 0;
};
void from_json(const Json& j, Probe& p) {
    p.x = j.at("x").get<double>();
}

// An object `levels` deep through "children", with `leaf` as the innermost object's keys.
std::string NestedObject(int levels, const std::string& leaf = "\"name\": \"leaf\"") {
    // Built with loops, so thousands of levels cost no stack here. One level with the default leaf
    // gives {"name": "n", "children": [{"name": "leaf"}]}. Each level adds an object and an array,
    // so the JSON nests about twice as deep as `levels`; zero levels gives the leaf alone.
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"name\": \"n\", \"children\": [";
    text += "{" + leaf + "}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

class OutsideDataTest : public ::testing::Test {
protected:
    OutsideDataTest() {
        const char* tmp = std::getenv("THARNVALE_TEST_TMP");
        // The folder carries the name of the running test, so tests running side by side do not
        // write into each other's files.
        root = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) /
               ("outside-data-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left when it ended before the destructor.
        std::filesystem::remove_all(root);
        for (const char* dir : {"data", "scenes", "templates", "ui", "animators"})
            std::filesystem::create_directories(root / dir);
    }
    ~OutsideDataTest() override { std::filesystem::remove_all(root); }
    void Write(const std::string& rel, const std::string& text) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so a
        // reader can open the file right away. Writing again replaces the old content.
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    EngineOptions Options() const {
        EngineOptions o;
        o.assetsDir = root.string();
        return o;
    }

    std::filesystem::path root;
    LogCapture log;
};

struct Reader {
    const char* kind;
    const char* file;  // relative to the assets folder
    // Wraps a document's one object or value into what the file kind expects.
    std::function<std::string(const std::string& object)> wrap;
    // Reads the file; the error of the attempt, empty when it read.
    std::function<std::string(Engine&)> read;
};

// One row per kind of file, all run against the same contents. A new reader needs a row here and,
// if it has a folder of its own, that folder in the fixture's constructor.
const Reader kReaders[] = {
    {"data", "data/probe.json", [](const std::string& o) { return "{\"x\": [" + o + "]}"; },
     [](Engine& e) {
         std::string error;
         e.assets().Load<Probe>("probe", &error);
         return error;
     }},
    {"scene", "scenes/Bad.json", [](const std::string& o) { return "{\"objects\": [" + o + "]}"; },
     [](Engine& e) {
         std::string error;
         e.scenes().LoadNow("Bad", &error);
         return error;
     }},
    {"template", "templates/Bad.json",
     [](const std::string& o) { return "{\"objects\": [" + o + "]}"; },
     [](Engine& e) {
         // Instantiate takes no error string, so the message is picked from the log. The capture
         // is local to this attempt, and a refusal that logs nothing gives "<no error>", which
         // tells it apart from a template that was built.
         LogCapture log;
         if (e.scenes().Instantiate("Bad")) return std::string();
         return log.texts().empty() ? std::string("<no error>") : log.texts().back();
     }},
    {"window", "ui/Bad.json", [](const std::string& o) { return "{\"objects\": [" + o + "]}"; },
     [](Engine& e) {
         std::string error;
         e.System<UITemplates>().Build("Bad", nullptr, UICallbackTable{}, &error);
         return error;
     }},
    {"animator", "animators/bad.json",
     [](const std::string& o) { return "{\"layers\": [" + o + "]}"; },
     [](Engine& e) {
         std::string error;
         AnimatorController::Load(e.assets(), "bad", &error);
         return error;
     }},
};

TEST_F(OutsideDataTest, EveryReaderGivesOneErrorNamingTheFileAndPlace) {
    struct Content {
        const char* name;
        std::string object;
        const char* why;
    };
    // The largest double is about 1.8e308, so 1e400 cannot be held. The two deep cases differ in
    // shape: objects with arrays between them, and bare arrays 100,000 deep.
    const Content contents[] = {
        {"a number beyond double range", "{\"name\": \"n\", \"position\": [1e400, 0, 0]}",
         "number overflow"},
        {"nesting thousands of levels deep", NestedObject(5000), "nested deeper than"},
        {"arrays nested deep", std::string(100000, '[') + std::string(100000, ']'),
         "nested deeper than"},
        {"bad syntax", "{\"name\": }", "syntax error"},
    };
    for (const Reader& r : kReaders) {
        for (const Content& c : contents) {
            SCOPED_TRACE(std::string(r.kind) + ", " + c.name);
            Write(r.file, r.wrap(c.object));
            // A new engine for each of the 5 x 4 attempts, so nothing loaded under the same name
            // earlier can answer for the file just written.
            Engine engine(Options());
            const std::string error = r.read(engine);
            EXPECT_THAT(error, HasSubstr(r.file));
            // None of these texts holds a line break, so the line is 1 for all; the column depends
            // on the reader's wrapping and is left open.
            EXPECT_THAT(error, HasSubstr(": malformed JSON at line 1, column "));
            EXPECT_THAT(error, HasSubstr(c.why));
        }
    }
}

// Templates nest inside one another, each within the file limit, until the object tree is
// deeper than the builder takes.
TEST_F(OutsideDataTest, ObjectsNestedPastTheBuildersLimitAcrossTemplatesAreRefused) {
    // Each file stays ten levels under the limit, but two joined go past it: with the 256 named in
    // the message, 246 levels per file make about 492.
    const int perFile = kMaxObjectNesting - 10;
    Write("templates/Inner.json", "{\"objects\": [" + NestedObject(perFile) + "]}");
    Write("templates/Outer.json",
          "{\"objects\": [" + NestedObject(perFile, "\"template\": \"Inner\"") + "]}");
    Write("scenes/Deep.json", "{\"objects\": [{\"template\": \"Outer\"}]}");
    Write("scenes/Fine.json", "{\"objects\": [{\"template\": \"Inner\"}]}");
    Engine engine(Options());
    std::string error;
    EXPECT_FALSE(engine.scenes().LoadNow("Deep", &error));
    // The error points at the object in the scene file where the chain of templates starts.
    EXPECT_THAT(error, HasSubstr("scenes/Deep.json: objects[0]"));
    EXPECT_THAT(error, HasSubstr("objects nest deeper than 256 levels"));
    // Nothing of the half-built tree may stay behind.
    EXPECT_EQ(engine.ObjectCount(), 0u);
    // Inner by itself is within the limit, and the engine that refused the deep scene can still
    // load this one.
    EXPECT_TRUE(engine.scenes().LoadNow("Fine", &error)) << error;
}

TEST(JsonText, PlacesAreLinesAndColumnsOfTheFailingCharacter) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1e400\n}", "f.json: malformed JSON at line 2, column 12: number overflow"},
        {"[1,\n2,,3]", "f.json: malformed JSON at line 2, column 3: syntax error"},
        {"", "f.json: malformed JSON at line 1, column 1: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // The name is only a label for the message; the text is parsed from memory.
        EXPECT_FALSE(ParseJsonText(c.text, "f.json", &error));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
    std::string error;
    // Brackets inside a string are text, not nesting: eight are opened here and none closed, yet
    // the text is valid.
    EXPECT_TRUE(ParseJsonText("{\"s\": \"[[[[{{{{\"}", "f.json", &error)) << error;
}

}  // namespace
}  // namespace engine
