/*
 * Prepares the content before a test body runs and keeps a pointer to the pool singleton, which
 * the two counting helpers read. SetUp has to succeed before any of them is called, since the
 * pointer is null until then. Records made here feed the bodies under test, and the counts then
 * tell whether a replaced part went back.
 */
#pragma once
// An engine over the shipped content with the pool ready, and the small readings the body
// tests make of it: how many objects of a template are out of the pool.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/characters/body/skin_component.h"
#include "game/characters/demo/character_content.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale::testing {

// Pool templates of the shipped content the tests name.
inline constexpr int kHumanMale = 0;
inline constexpr int kHumanFemale = 1;
inline constexpr int kBareTorsoMale = 2;
inline constexpr int kBareLegsMale = 3;
inline constexpr int kBareHandsMale = 4;
inline constexpr int kBareTorsoFemale = 5;
inline constexpr int kHeadSegmentMale = 8;
inline constexpr int kNeckSegmentMale = 10;
inline constexpr int kNeckSegmentFemale = 11;
inline constexpr int kIronSwordTemplate = 12;
inline constexpr int kTwinBladesTemplate = 14;
inline constexpr int kChainHauberkMale = 19;
inline constexpr int kChainHauberkFemale = 20;
inline constexpr int kIronHelmMale = 23;
inline constexpr int kCloakMale = 27;
inline constexpr int kRoundShield = 29;
inline constexpr int kHairShortMale = 31;
inline constexpr int kHairBraidFemale = 32;
inline constexpr int kBeardMale = 34;
inline constexpr int kEyePatchMale = 36;
inline constexpr int kStepDust = 51;
// Item ids.
inline constexpr std::uint32_t kIronSword = 1001;
inline constexpr std::uint32_t kTwinBlades = 1003;
inline constexpr std::uint32_t kChainHauberk = 2001;
inline constexpr std::uint32_t kIronHelm = 2003;
inline constexpr std::uint32_t kCloak = 2005;
inline constexpr std::uint32_t kShield = 2006;

class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // A failure here is fatal, so GoogleTest skips the test body and the null pool pointer is
        // never followed; TearDown still runs and turns stderr logging back on.
        ASSERT_TRUE(EnsureCharacterContent(engine));
        pool = &Singleton<EntityObjectsSystem>::Current();
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    size_t Out(int templateId) const { return pool->poolManager()->OutCount(templateId); }
    size_t Made() const { return pool->poolManager()->InstantiatedCount(); }

    // Builds a new record per call, so a test may change its own freely. An id of -1 stands for no
    // object. Blend shape i holds (i + 1) * 10, so index 2 reads 30.
    static std::shared_ptr<CharacterWrapperData> Record(int gender, int hair, int first = -1,
                                                        int second = -1) {
        auto r = std::make_shared<CharacterWrapperData>();
        r->Gender = gender;
        r->HrID = hair;
        r->FirstSpecial_ID = first;
        r->SecondSpecial_ID = second;
        r->BlendShapes = {10, 20, 30, 40};
        r->HrColor = engine::Color(0.2f, 0.1f, 0.05f, 1);
        r->FirstSpecialColor = engine::Color(0.3f, 0.2f, 0.1f, 1);
        return r;
    }

    engine::Engine engine;
    engine::LogCapture log;
    // Borrowed from the singleton, not owned: nothing here deletes it.
    EntityObjectsSystem* pool = nullptr;
};

}  // namespace tharnvale::testing
