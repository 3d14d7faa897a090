/*
 * Loads scenes, templates and data files from the test data folder through a real engine, then
 * checks the objects, the hook order and the error texts. Recorder components append each hook to
 * a shared journal, which the fixture clears before each test and the tests read back. Stderr
 * output is off meanwhile, and a log capture lets tests check failures that are reported only
 * there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/core/assets.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "test_components.h"

namespace engine {

namespace testing {
// Holds one reference to a component and one to an object, so a file can exercise both kinds
// through the same visitor.
class Linker : public Component {
public:
    Ref<Recorder> target;
    Ref<SceneObject> selfRoot;
    void VisitFields(FieldVisitor& v) override {
        v("target", target);
        v("selfRoot", selfRoot);
    }
};
}  // namespace testing

using testing::Linker;
using testing::Recorder;
ENGINE_COMPONENT(Recorder);
ENGINE_COMPONENT(Linker);

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Journal;

EngineOptions TestAssets() {
    EngineOptions o;
    o.assetsDir = THARNVALE_TEST_DATA;
    return o;
}

class ScenesTest : public ::testing::Test {
protected:
    // The journal is one static shared by all tests. The engine member is destroyed after TearDown
    // and its hooks can still write then, so clearing has to happen here for the exact sequence
    // checks to hold.
    void SetUp() override {
        Journal().clear();
        Log::SetStderr(false);
    }
    // The stderr switch is static and outlives the fixture, so it must be turned back on for later
    // tests.
    void TearDown() override { Log::SetStderr(true); }
    Engine engine{TestAssets()};
    LogCapture log;
};

TEST_F(ScenesTest, BuildsTheTreeWithFieldsTemplatesAndReferencesBeforeAnyHook) {
    std::string error;
    // LoadNow builds at once without a frame, which is why the journal below holds Awake and
    // OnEnable but no Start.
    ASSERT_TRUE(engine.scenes().LoadNow("First", &error)) << error;
    SceneObject* level = engine.Find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Vector3::Approximately(level->transform().position(), {1, 2, 3}));
    Transform* torch = level->transform().Find("Torch (1)");
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->gameObject().layer(), 5);
    EXPECT_TRUE(Vector3::Approximately(torch->position(), {1, 3, 3}));

    // References resolve inside their own scope: the scene's roots, or the template's root.
    auto* linker = engine.Find("Linker")->GetComponent<Linker>();
    ASSERT_TRUE(linker->target);
    EXPECT_EQ(linker->target->label, "door");
    EXPECT_EQ(linker->selfRoot.get(), level);
    auto* torchLinker = torch->gameObject().GetComponent<Linker>();
    EXPECT_EQ(torchLinker->selfRoot.get(), &torch->gameObject());

    // Awake and OnEnable only after the whole file is built; the inactive door gets nothing.
    EXPECT_THAT(Journal(), ElementsAre("keeper.Awake", "keeper.OnEnable", "level.Awake",
                                       "level.OnEnable", "torch.Awake", "torch.OnEnable"));
}

TEST_F(ScenesTest, LoadReplacesEveryNonPersistentObjectAtTheNextFrame) {
    ASSERT_TRUE(engine.scenes().LoadNow("First"));
    // A Ref tests false once its object is destroyed, where a raw pointer would dangle; the checks
    // after the frame depend on that.
    Ref<SceneObject> keeper = engine.Find("Keeper");
    Ref<SceneObject> level = engine.Find("Level");
    auto load = engine.scenes().LoadAsync("Second");
    EXPECT_FALSE(load->isDone);
    EXPECT_TRUE(level);  // nothing happens before the next frame
    // Drops the entries of the first load, so the checks below can match only hooks from the frame
    // that swaps the scenes.
    Journal().clear();
    engine.Frame(0.02f);
    EXPECT_TRUE(load->isDone);
    EXPECT_FALSE(load->failed);
    EXPECT_FALSE(level);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(engine.scenes().activeScene(), "Second");
    EXPECT_NE(engine.Find("Arena"), nullptr);
    EXPECT_EQ(engine.Find("Linker"), nullptr);
    EXPECT_THAT(Journal(), Contains("level.OnDestroy"));
    // The new objects get Start in the same frame that loads them.
    EXPECT_THAT(Journal(), Contains("arena.Start"));
}

struct BadFile {
    const char* scene;
    const char* expected;  // what the error must name
};

class MalformedScene : public ScenesTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MalformedScene, GivesAnErrorNamingFileAndFieldAndKeepsTheWorld) {
    // A good scene is loaded first, so there is a world that the failed load could damage.
    ASSERT_TRUE(engine.scenes().LoadNow("Second"));
    Ref<SceneObject> arena = engine.Find("Arena");
    // The count catches half-built objects left behind by a failed load, which the check on the
    // arena alone would miss.
    const size_t before = engine.ObjectCount();
    std::string error;
    EXPECT_FALSE(engine.scenes().LoadNow(GetParam().scene, &error));
    EXPECT_THAT(error, HasSubstr(std::string("scenes/") + GetParam().scene + ".json"));
    EXPECT_THAT(error, HasSubstr(GetParam().expected));
    EXPECT_TRUE(arena);
    EXPECT_EQ(engine.ObjectCount(), before);
    EXPECT_EQ(engine.scenes().activeScene(), "Second");
}

// The files fail at different points: field value, type lookup, parsing, reference path, key check
// and opening the file. The lambda uses the scene as the test name, and gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedScene,
    ::testing::Values(
        BadFile{"BadField", "objects[0] 'Arena' components[0] (Recorder): field 'label'"},
        BadFile{"UnknownType",
                "children[0] 'C' components[0]: unknown component type 'NoSuchThing'"},
        BadFile{"Syntax", "malformed JSON"},
        BadFile{"BadRef", "field 'target': no object at path 'Nowhere/Door'"},
        BadFile{"TypoKey", "unknown key 'postion'"}, BadFile{"Missing", "Asset not found"}),
    [](const auto& info) { return std::string(info.param.scene); });

TEST_F(ScenesTest, AFailedLoadAtTheNextFrameIsLoggedAndReported) {
    auto load = engine.scenes().LoadAsync("NoSuchScene");
    engine.Frame(0.02f);
    // isDone becomes true on failure too, so a caller must also look at failed.
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(load->failed);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
}

TEST_F(ScenesTest, InstantiateAtAPoseRunsHooksWithThePoseAlreadySet) {
    SceneObject* torch =
        engine.scenes().Instantiate("Torch", Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_NE(torch, nullptr);
    EXPECT_TRUE(Vector3::Approximately(torch->transform().position(), {5, 0, 0}));
    // The hooks run before Instantiate returns; no frame is needed.
    EXPECT_THAT(Journal(), ElementsAre("torch.Awake", "torch.OnEnable"));
    // A refused template gives null, and the reason goes to the log.
    EXPECT_EQ(engine.scenes().Instantiate("Nope"), nullptr);
    EXPECT_EQ(engine.scenes().Instantiate("../scenes/First"), nullptr);  // never leaves the folder
    EXPECT_EQ(engine.scenes().Instantiate("Loop"), nullptr);  // a template made of itself
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nest too deeply"));
}

struct Balance {
    float maxBalance = 0;
    std::vector<int> regen;
    std::string name;
};
// Must stay in the namespace of Balance, because the JSON library finds it by argument type. at()
// and get_to() throw on a missing key or a wrong type, and Load reports that as an error text.
void from_json(const Json& j, Balance& b) {
    j.at("maxBalance").get_to(b.maxBalance);
    j.at("regen").get_to(b.regen);
    j.at("name").get_to(b.name);
}

TEST_F(ScenesTest, DataAssetsLoadOnceAndErrorsNameTheFileAndField) {
    auto balance = engine.assets().Get<Balance>("balance");
    ASSERT_TRUE(balance);
    EXPECT_FLOAT_EQ(balance->maxBalance, 120.5f);
    EXPECT_EQ(balance->regen, (std::vector<int>{1, 2, 3}));
    // The same pointer shows that the second Get shares the loaded object and does not parse the
    // file again.
    EXPECT_EQ(engine.assets().Get<Balance>("balance").get(), balance.get());

    std::string error;
    EXPECT_FALSE(engine.assets().Load<Balance>("balance_bad", &error));
    EXPECT_THAT(error, HasSubstr("data/balance_bad.json"));
    EXPECT_THAT(error, HasSubstr("/maxBalance"));
    EXPECT_FALSE(engine.assets().Load<Balance>("absent", &error));
    EXPECT_THAT(error, HasSubstr("absent.json"));
}

}  // namespace
}  // namespace engine
