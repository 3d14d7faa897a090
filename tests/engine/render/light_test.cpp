// The recorded light: its settings from a scene, its switches, and a bad type named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/scenes.h"
#include "engine/render/light.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// Builds a scene of one object, "Lamp", with a single Light; the fields go in as given, so a test
// can pass a bad value as easily as a good one.
Json Scene(const Json& fields, bool enabled = true) {
    return Json{
        {"objects",
         {{{"name", "Lamp"},
           {"components", {{{"type", "Light"}, {"enabled", enabled}, {"fields", fields}}}}}}}};
}

TEST(LightTest, AScenesLightKeepsItsSettingsAndCountsItsSwitches) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(engine.scenes().BuildScene(
        Scene({{"type", "Spot"}, {"range", 6}, {"intensity", 1.5}, {"color", {1, 0.5, 0.25, 1}}},
              false),
        "lamp.json", &error))
        << error;
    Light* light = engine.Find("Lamp")->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, LightType::Spot);
    EXPECT_FLOAT_EQ(light->range, 6.0f);
    EXPECT_FLOAT_EQ(light->color.g, 0.5f);
    // The component was loaded with enabled false, so the light starts off.
    EXPECT_FALSE(light->on());
    light->SetOn(true);
    light->SetOn(true);  // no change, not counted
    EXPECT_TRUE(light->on());
    light->SetOn(false);
    // On, a repeated on, then off make two changes; starting off in the scene adds none.
    EXPECT_EQ(light->switches(), 2);
    engine.Find("Lamp")->SetActive(false);
    light->SetOn(true);
    EXPECT_FALSE(light->on());  // on only on an active object
}

// An unknown type must not fall back to some default: BuildScene returns false, and the error
// names both the object and the field, so the bad entry can be found.
TEST(LightTest, AnUnknownTypeFailsTheLoadNamingTheField) {
    Engine engine;
    std::string error;
    EXPECT_FALSE(engine.scenes().BuildScene(Scene({{"type", "Neon"}}), "lamp.json", &error));
    EXPECT_THAT(error, HasSubstr("'Lamp'"));
    EXPECT_THAT(error, HasSubstr("field 'type'"));
}

}  // namespace
}  // namespace engine::testing
