/*
 * Builds small scenes from inline JSON on a fresh engine and checks that building and replacing
 * them still works when components destroy objects from their own hooks. The registered type names
 * let the JSON name these components, and VisitFields carries a field value from the JSON into the
 * component. Neither test calls Frame, so the hooks run outside one.
 */
#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/scenes.h"

namespace engine {

namespace testing {
// A duplicate that removes its own object as soon as it wakes.
class DestroysSelfOnAwake : public Component {
protected:
    void Awake() override { gameObject().engine().DestroyImmediate(&gameObject()); }
};

// Takes another root with it when it goes.
class DestroysOtherOnDestroy : public Component {
public:
    std::string other;
    void VisitFields(FieldVisitor& v) override { v("other", other); }

protected:
    void OnDestroy() override {
        Engine& e = gameObject().engine();
        // The name is looked up at destroy time, so a target that has already gone gives null and
        // is skipped.
        if (SceneObject* o = e.Find(other)) e.DestroyImmediate(o);
    }
};
}  // namespace testing

ENGINE_COMPONENT(testing::DestroysSelfOnAwake);
ENGINE_COMPONENT(testing::DestroysOtherOnDestroy);

namespace {

TEST(SceneHooksTest, ObjectThatDestroysItselfInAwakeWhileASceneIsBuiltOutsideAFrame) {
    Engine engine;
    const Json scene = Json::parse(R"({"objects": [
        {"name": "dup", "components": [{"type": "testing::DestroysSelfOnAwake"}],
         "children": [{"name": "kid"}]},
        {"name": "keep"}]})");
    std::string error;
    ASSERT_TRUE(engine.scenes().BuildScene(scene, "test", &error)) << error;
    EXPECT_EQ(engine.Find("dup"), nullptr);
    // "keep" follows "dup" in the list, so finding it shows that the removal did not cut the build
    // short.
    EXPECT_NE(engine.Find("keep"), nullptr);
}

TEST(SceneHooksTest, OldRootThatDestroysAnotherOldRootWhenTheSceneIsReplaced) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(engine.scenes().BuildScene(Json::parse(R"({"objects": [
        {"name": "a", "components": [{"type": "testing::DestroysOtherOnDestroy",
                                      "fields": {"other": "b"}}]},
        {"name": "b"}]})"),
                                           "old", &error))
        << error;
    // The second build removes the old roots; destroying "a" makes its hook destroy "b", another
    // root of the same old scene.
    ASSERT_TRUE(
        engine.scenes().BuildScene(Json::parse(R"({"objects": [{"name": "c"}]})"), "new", &error))
        << error;
    EXPECT_EQ(engine.Find("a"), nullptr);
    EXPECT_EQ(engine.Find("b"), nullptr);
    EXPECT_NE(engine.Find("c"), nullptr);
}

}  // namespace
}  // namespace engine
