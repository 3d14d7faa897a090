// The summon sign: its prompt key drawn once in its range, a use that joins its room as an
// ally, hiding and clearing that take its prompt down, and the template the game makes.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/scenes.h"
#include "engine/core/text/number_text.h"
#include "game/online/room_service_manager.h"
#include "game/world/mark_summon_interactive.h"
#include "game/world/world_object_layers.h"
#include "world_fixture.h"

namespace tharnvale::testing {
namespace {

TEST_F(WorldTest, ASignDrawsItsPromptKeyWhenFirstActiveAndKeepsIt) {
    std::set<std::string> keys;
    for (int i = 0; i < 50; ++i) {
        MarkSummonInteractive& sign = Make<MarkSummonInteractive>("Sign");
        // Emptying the key and switching the object off brings the sign back to its state before
        // first use, so the Enable() below has to draw a key.
        sign.Guid.clear();
        sign.gameObject().SetActive(false);
        sign.Enable();
        const std::optional<long long> key = engine::NumberText::ParseInt(sign.Guid);
        ASSERT_TRUE(key) << sign.Guid;
        EXPECT_GE(*key, MarkSummonInteractive::kMinId);
        EXPECT_LT(*key, MarkSummonInteractive::kMaxIdExclusive);
        const std::string first = sign.Guid;
        // A second round of hiding and showing must not draw again, since the prompt is registered
        // and looked up under this key.
        sign.Disabled();
        sign.Enable();
        EXPECT_EQ(sign.Guid, first);
        keys.insert(first);
    }
    // Keys are drawn at random and may collide, so up to four repeats among the 50 signs are
    // tolerated.
    EXPECT_GT(keys.size(), 45u) << "signs of one run get their own keys";
}

TEST_F(WorldTest, UsingASignJoinsItsRoomAsAnAllyAndTakesThePromptDown) {
    // Static state shared with other tests: it starts false so that the press has to set it, and
    // is put back at the end.
    RoomServiceManager::Ally = false;
    MarkSummonInteractive& sign = Make<MarkSummonInteractive>("Sign", "77");
    sign.SetRoom("01.0_02.0_03.0_Bo_id", "Bo");
    engine::Collider& body = Body(kPlayerId);
    sign.OnTriggerEnter(body);
    ASSERT_EQ(screens.Count("77"), 1);
    screens.Press("77");
    EXPECT_TRUE(RoomServiceManager::Ally);
    EXPECT_TRUE(RoomServiceManager::inProcces) << "the join is under way";
    EXPECT_EQ(screens.Count("77"), 0);

    // An ignored sign (the owner's own, or any while in a room) offers nothing.
    RoomServiceManager::inProcces = false;
    // The join flag was cleared just above, so the missing prompt can only be due to the ignored
    // mark.
    sign.SetIgnored(true);
    sign.OnTriggerEnter(body);
    EXPECT_EQ(screens.Count("77"), 0);
    RoomServiceManager::Ally = false;
}

TEST_F(WorldTest, HidingASignTakesItsPromptDownAndClearingItDestroysIt) {
    MarkSummonInteractive& sign = Make<MarkSummonInteractive>("Sign", "78");
    engine::Collider& body = Body(kPlayerId);
    sign.OnTriggerEnter(body);
    sign.Disabled();
    EXPECT_EQ(screens.Count("78"), 0);
    EXPECT_FALSE(sign.gameObject().activeSelf());
    // This reference turns false once its object is destroyed, so it can be tested after the sign
    // itself may no longer be touched.
    engine::Ref<engine::SceneObject> object(&sign.gameObject());
    sign.Enable();
    sign.OnTriggerEnter(body);
    sign.ClearCurrent();
    EXPECT_EQ(screens.Count("78"), 0);
    // Destruction is completed by the frame, not by ClearCurrent() itself, while the prompt is
    // already gone before it.
    engine.Frame(0.02f);
    EXPECT_FALSE(object);
}

TEST_F(WorldTest, TheSignTemplateCarriesASignInATriggerOnTheWorldObjectsLayer) {
    engine::SceneObject* made = engine.scenes().Instantiate("SummonSign");
    ASSERT_TRUE(made);
    MarkSummonInteractive* sign = made->GetComponent<MarkSummonInteractive>();
    ASSERT_TRUE(sign);
    EXPECT_EQ(made->layer(), kWorldObjectVolumeLayer);
    engine::Collider& body = Body(kPlayerId);
    // Uses the template as instantiated, without calling Enable() by hand, so the sign must
    // already have its key and react to a body.
    sign->OnTriggerEnter(body);
    EXPECT_EQ(screens.Count(sign->Guid), 1) << "its prompt under its drawn key";
}

}  // namespace
}  // namespace tharnvale::testing
