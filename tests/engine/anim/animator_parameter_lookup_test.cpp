// Parameters found again by id, many times a step: each id must keep reaching its own
// parameter however many ids share the animator, whatever kind was asked for before, and
// across a change of controller.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim_fixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using LookupTest = AnimFixture;

std::shared_ptr<const AnimatorController> Controller(const std::string& parameters) {
    std::string error;
    auto c = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [)" + parameters +
                              R"(], "layers": [{"name": "L", "states": [{"name": "S"}]}]})"),
        "inline", "animators/inline.json", &error);
    EXPECT_TRUE(c) << error;
    return c;
}

std::string Parameter(const std::string& name, const char* type) {
    return R"({"name": ")" + name + R"(", "type": ")" + type + R"("})";
}

// Far more parameters than ids an animator keeps at hand, so many share room: reading and
// writing them in changing orders must never reach a neighbour's value.
TEST_F(LookupTest, EveryIdKeepsItsOwnValueAmongManyWrittenInAnyOrder) {
    constexpr int kCount = 48;
    std::string list;
    for (int i = 0; i < kCount; ++i)
        list += (i ? "," : "") + Parameter("P" + std::to_string(i), i % 2 ? "Int" : "Float");
    SceneObject& o = engine.CreateObject("Many");
    Animator& a = *o.AddComponent<Animator>();
    a.SetRuntimeAnimatorController(Controller(list));
    std::vector<int> ids;
    for (int i = 0; i < kCount; ++i) ids.push_back(Animator::StringToHash("P" + std::to_string(i)));

    const auto write = [&](int i, int round) {
        if (i % 2)
            a.SetInteger(ids[i], 1000 * round + i);
        else
            a.SetFloat(ids[i], static_cast<float>(1000 * round + i), 0.0f, 0.02f);
    };
    const auto check = [&](int i, int round) {
        if (i % 2)
            EXPECT_EQ(a.GetInteger(ids[i]), 1000 * round + i) << "P" << i << " round " << round;
        else
            EXPECT_FLOAT_EQ(a.GetFloat(ids[i]), static_cast<float>(1000 * round + i))
                << "P" << i << " round " << round;
    };
    // Forwards, backwards, and by a stride that interleaves ids far apart.
    const std::vector<std::vector<int>> orders = [&] {
        std::vector<int> forwards, backwards, strided;
        for (int i = 0; i < kCount; ++i) {
            forwards.push_back(i);
            backwards.push_back(kCount - 1 - i);
            strided.push_back((i * 7) % kCount);
        }
        return std::vector<std::vector<int>>{forwards, backwards, strided};
    }();
    for (size_t round = 0; round < orders.size(); ++round) {
        for (const int i : orders[round]) write(i, static_cast<int>(round) + 1);
        for (size_t r = 0; r < orders.size(); ++r)
            for (const int i : orders[r]) check(i, static_cast<int>(round) + 1);
    }
    // By name as well: names and ids are one.
    EXPECT_FLOAT_EQ(a.GetFloat("P10"), 3010.0f);
    EXPECT_EQ(a.GetInteger("P11"), 3011);
    EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());
}

// An id found once as one kind is still refused (with its single warning) as another, and
// still served as its own kind afterwards; a trigger reads as a bool.
TEST_F(LookupTest, AnIdAlreadyFoundIsStillCheckedForItsKind) {
    SceneObject& o = engine.CreateObject("Kinds");
    Animator& a = *o.AddComponent<Animator>();
    a.SetRuntimeAnimatorController(
        Controller(Parameter("Speed", "Float") + "," + Parameter("Hit", "Trigger")));
    const int speed = Animator::StringToHash("Speed");
    const int hit = Animator::StringToHash("Hit");
    a.SetFloat(speed, 0.5f);
    a.SetInteger(speed, 4);
    a.SetBool(speed, true);
    EXPECT_EQ(a.GetInteger(speed), 0);
    EXPECT_FLOAT_EQ(a.GetFloat(speed), 0.5f);
    a.SetTrigger(hit);
    EXPECT_TRUE(a.GetBool(hit));
    a.SetBool(hit, false);
    EXPECT_TRUE(a.GetBool(hit)) << "a trigger is not set as a bool";
    a.ResetTrigger(hit);
    EXPECT_FALSE(a.GetBool(hit));
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr("parameter with id " + std::to_string(speed) +
                                    " is a Float, not an Int"));
    EXPECT_THAT(lines[1], HasSubstr("parameter with id " + std::to_string(hit) +
                                    " is a Trigger, not a Bool"));
}

// A new controller lays its parameters out otherwise: ids found under the old one must be
// looked for again, and one it lacks is warned about, not written into another's place.
TEST_F(LookupTest, ANewControllerForgetsWhereTheOldOneKeptItsIds) {
    SceneObject& o = engine.CreateObject("Swap");
    Animator& a = *o.AddComponent<Animator>();
    a.SetRuntimeAnimatorController(Controller(
        Parameter("A", "Float") + "," + Parameter("B", "Float") + "," + Parameter("C", "Int")));
    const int idA = Animator::StringToHash("A"), idB = Animator::StringToHash("B"),
              idC = Animator::StringToHash("C");
    a.SetFloat(idA, 1.0f);
    a.SetFloat(idB, 2.0f);
    a.SetInteger(idC, 3);

    a.SetRuntimeAnimatorController(Controller(
        Parameter("C", "Float") + "," + Parameter("B", "Int") + "," + Parameter("D", "Float")));
    a.SetFloat(idA, 5.0f);  // gone
    a.SetFloat(idC, 6.0f);  // now the first, and a float
    a.SetInteger(idB, 7);   // now an int
    a.SetFloat(Animator::StringToHash("D"), 8.0f);
    EXPECT_FLOAT_EQ(a.GetFloat(idC), 6.0f);
    EXPECT_EQ(a.GetInteger(idB), 7);
    EXPECT_FLOAT_EQ(a.GetFloat("D"), 8.0f);
    EXPECT_FLOAT_EQ(a.GetFloat(idA), 0.0f);
    EXPECT_FLOAT_EQ(a.GetFloat(idB), 0.0f) << "B is no longer a float";
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr("no parameter with id " + std::to_string(idA)));
    EXPECT_THAT(lines[1], HasSubstr("is an Int, not a Float"));
}

}  // namespace
}  // namespace engine::testing
