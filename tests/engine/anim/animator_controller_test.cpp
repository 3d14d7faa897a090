/*
 * Checks how a JSON document becomes an AnimatorController and how a bad one is refused. Valid()
 * supplies one small document, which the tests pass to FromJson as it is, with one place changed,
 * or with a wanted parameter order; they then read either the resulting layers, states and
 * parameters or the error text. The last test goes through Load instead and reads from the test
 * assets folder. No animator is created, so nothing is played here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/assets.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

// A valid controller; each malformed case below changes one thing in it.
Json Valid() {
    // The tests reach into this document by position: parameters 0 to 2 are Go, N and F, state 0
    // is A with the event and the transition, and state 1 is B with the root motion and the bone.
    // Reordering or inserting entries would shift the JSON pointers of the malformed cases and the
    // indices expected elsewhere.
    return Json::parse(R"({
        "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "N", "type": "Int"},
                       {"name": "F", "type": "Float"}],
        "layers": [{"name": "Base", "states": [
            {"name": "A", "loop": true, "events": [{"name": "E", "time": 0.5}],
             "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
            {"name": "B", "rootMotion": {"z": [[0, 0], [1, 1]]},
             "bones": [{"path": "Arm/Hand", "z": [[0, 0], [1, 0.5]], "yaw": [[0, 0], [1, 90]]}]}]}]})");
}

TEST(AnimatorControllerTest, ReadsStatesTransitionsAndLookups) {
    std::string error;
    auto c = AnimatorController::FromJson(Valid(), "valid", "animators/valid.json", &error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->layers().size(), 1u);
    const AnimatorLayer& base = c->layers()[0];
    // The document gives no weight, so this is the default for the base layer.
    EXPECT_FLOAT_EQ(base.defaultWeight, 1.0f);
    // A state answers to the hash of its plain name and to that of its name behind the layer's,
    // here Base.B; an unknown name gives -1.
    EXPECT_EQ(base.FindState(NameHash("B")), 1);
    EXPECT_EQ(base.FindState(NameHash("Base.B")), 1);
    EXPECT_EQ(base.FindState(NameHash("C")), -1);
    EXPECT_EQ(c->FindParameter(NameHash("F")), 2);
    const AnimatorTransition& t = base.states[0].transitions[0];
    // The destination, written by name in the document, is held as an index into the layer's
    // states: B is 1.
    EXPECT_EQ(t.destination, 1);
    // Neither an exit time nor a duration is written, so these two are the defaults.
    EXPECT_FALSE(t.hasExitTime);
    EXPECT_FLOAT_EQ(t.duration, 0.0f);
    EXPECT_TRUE(base.states[1].hasRootMotion);
    ASSERT_EQ(base.states[1].bones.size(), 1u);
    EXPECT_EQ(base.states[1].bones[0].path, "Arm/Hand");
    EXPECT_FLOAT_EQ(base.states[1].bones[0].yaw.Evaluate(1), 90.0f);
    // An axis left out of a bone gives an empty curve, which can be told apart from one that holds
    // a value.
    EXPECT_TRUE(base.states[1].bones[0].pitch.empty());
    EXPECT_TRUE(base.states[0].bones.empty());
    EXPECT_FALSE(base.states[0].hasRootMotion);
}

TEST(AnimatorControllerTest, MalformedDocumentsNameTheFileAndTheField) {
    struct Case {
        const char* pointer;  // where to change the valid document
        const char* value;    // new JSON value there, or "" to remove it
        const char* error;    // what the message must say after the file name
    };
    // The texts are matched as parts of the message, so some give only the end of a field's path
    // or the start of the sentence. A pointer to a key that does not exist adds it, which is how
    // the unknown fields get in, and bones/1 appends a second bone after the only one. Limits are
    // tried just outside: a length of 0.0009 against the least 0.001, a speed of -1001 against
    // -1000.
    const Case cases[] = {
        {"/layers", "[]", "layers: a controller needs at least one layer"},
        {"/layers/0/states/0/length", "0",
         "layers[0].states[0].length: expected a positive number"},
        {"/layers/0/states/0/lenght", "1", "layers[0].states[0].lenght: unknown field"},
        {"/layers/0/states/1/name", "\"A\"",
         "layers[0].states[1].name: another state of layer 'Base'"},
        {"/layers/0/states/0/transitions/0/to", "\"Z\"",
         "layers[0].states[0].transitions[0].to: no state named 'Z' in layer 'Base'"},
        {"/layers/0/states/0/transitions/0/conditions/0/parameter", "\"Stop\"",
         "layers[0].states[0].transitions[0].conditions[0].parameter: no parameter named 'Stop'"},
        {"/layers/0/states/0/transitions/0/conditions/0/mode", "\"Equals\"",
         "conditions[0].mode: 'Equals' does not apply to the Trigger parameter 'Go'"},
        {"/layers/0/states/0/transitions/0/conditions", "[]",
         "layers[0].states[0].transitions[0]: a transition needs a condition or an exit time"},
        {"/layers/0/states/0/transitions/0/canTransitionToSelf", "false",
         "transitions[0].canTransitionToSelf: unknown field"},
        {"/layers/0/states/0/events/0/time", "1.5",
         "layers[0].states[0].events[0].time: expected a normalised time in 0..1"},
        {"/layers/0/states/1/rootMotion/z/1", "[1]", "layers[0].states[1].rootMotion.z: keys[1]"},
        {"/parameters/1/type", "\"Integer\"", "parameters[1].type: expected \"Float\", \"Int\""},
        {"/parameters/0/default", "true", "parameters[0].default: a trigger has no default"},
        {"/parameters/2/name", "\"N\"", "parameters[2].name: another parameter has the name 'N'"},
        {"/layers/0/defaultState", "\"Q\"", "layers[0].defaultState: no state named 'Q'"},
        {"/layers/0/states/0/speedParameter", "\"N\"",
         "layers[0].states[0].speedParameter: 'N' is not a Float parameter"},
        {"/layers/0/name", "", "layers[0].name: missing"},
        {"/layers/0/states/0/length", "1e-30",
         "layers[0].states[0].length: expected a positive number of seconds, at least 0.001, "
         "in state 'A'"},
        {"/layers/0/states/0/length", "0.0009", "layers[0].states[0].length"},
        {"/layers/0/states/1/speed", "1e36",
         "layers[0].states[1].speed: expected a speed from -1000 to 1000 in state 'B'"},
        {"/layers/0/states/1/speed", "-1001", "layers[0].states[1].speed"},
        {"/layers/0/states/1/bones/0/path", "", "layers[0].states[1].bones[0].path: missing"},
        {"/layers/0/states/1/bones/0/path", "\"\"",
         "layers[0].states[1].bones[0].path: must not be empty"},
        {"/layers/0/states/1/bones/0/twist", "[[0, 1]]",
         "layers[0].states[1].bones[0].twist: unknown field"},
        {"/layers/0/states/1/bones/0/yaw/1", "[1]", "layers[0].states[1].bones[0].yaw: keys[1]"},
        {"/layers/0/states/1/bones/1", "{\"path\": \"Arm/Hand\"}",
         "layers[0].states[1].bones[1].path: the state already moves 'Arm/Hand'"},
        {"/layers/0/states/1/bones", "{}", "layers[0].states[1].bones: expected a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        // A fresh copy for each case keeps the changes from adding up, so an error can come only
        // from the one place changed.
        Json doc = Valid();
        const Json::json_pointer ptr(c.pointer);
        // An empty text means removal; a JSON empty string is written with its own quotes and so
        // takes the first branch. Removal erases by key, which works only when the parent is an
        // object, as in both cases that use it: a list would throw.
        if (*c.value)
            doc[ptr] = Json::parse(c.value);
        else
            doc[ptr.parent_pointer()].erase(ptr.back());
        // Declared inside the loop so that the message of an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(AnimatorController::FromJson(doc, "bad", "animators/bad.json", &error));
        // The message starts with the path passed as the third argument, not with the controller's
        // name "bad". It is checked apart from the field because many expected texts begin in the
        // middle of the field's path.
        EXPECT_THAT(error, HasSubstr("animators/bad.json: "));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// A caller's leading parameters come first in its order (one the file lacks is skipped),
// the rest keep the file's order, and every reference by name follows its parameter.
TEST(AnimatorControllerTest, LeadingParametersComeFirstWhateverTheFileOrder) {
    std::string error;
    // The file's order is Go, N, F. F and Go are taken from this list in turn, Missing takes no
    // place, and N follows as the one left over.
    const std::vector<std::string> leading = {"F", "Missing", "Go"};
    auto c =
        AnimatorController::FromJson(Valid(), "valid", "animators/valid.json", &error, leading);
    ASSERT_TRUE(c) << error;
    std::vector<std::string> order;
    for (const AnimatorParameter& p : c->parameters()) order.push_back(p.name);
    EXPECT_EQ(order, (std::vector<std::string>{"F", "Go", "N"}));
    EXPECT_EQ(c->FindParameter(NameHash("F")), 0);
    EXPECT_EQ(c->FindParameter(NameHash("Go")), 1);
    EXPECT_EQ(c->FindParameter(NameHash("N")), 2);
    // The condition names Go, which was parameter 0 in the file and is now 1. An index worked out
    // before the reordering would make the transition test F, a Float, instead.
    const AnimatorCondition& go = c->layers()[0].states[0].transitions[0].conditions[0];
    EXPECT_EQ(go.parameter, 1);
}

TEST(AnimatorControllerTest, LoadReadsTheAnimatorsFolderAndReportsMissingFiles) {
    Assets assets(THARNVALE_TEST_DATA);
    std::string error;
    // Load takes the bare name and adds the animators folder and the .json ending itself, as the
    // path in the second message shows.
    auto hero = AnimatorController::Load(assets, "hero", &error);
    ASSERT_TRUE(hero) << error;
    EXPECT_EQ(hero->name(), "hero");
    // The same error string is passed again, so the failing call has to write its own message,
    // naming the file it looked for.
    EXPECT_FALSE(AnimatorController::Load(assets, "nobody", &error));
    EXPECT_THAT(error, HasSubstr("animators/nobody.json"));
}

}  // namespace
}  // namespace engine
