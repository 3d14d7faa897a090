/*
 * Checks the per-transform slots that one key at a time may claim from the engine, and the stamps
 * and move journal that the key can touch. Indexing the key with a transform gives its slot, and
 * NewRound gives numbers that can be compared with stamps.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

TEST(TransformSlotTest, OneKeyAtATimeAndAGoneKeyFreesTheSlots) {
    Engine engine;
    {
        // The inner block ends the key's life, which releases the claim so that the next one
        // succeeds.
        const TransformSlotKey key = engine.ClaimTransformSlots();
        EXPECT_DEATH(engine.ClaimTransformSlots(), "claimed already");
    }
    const TransformSlotKey again = engine.ClaimTransformSlots();
    Transform& t = engine.CreateObject("a").transform();
    EXPECT_EQ(again[t].count, 0u);
    EXPECT_EQ(again[t].note, nullptr);
    EXPECT_LT(again[t].round, again.NewRound());
}

TEST(TransformSlotTest, TheKeyMarksUpwardsAndRejournalsWithoutANewStamp) {
    Engine engine;
    const TransformSlotKey key = engine.ClaimTransformSlots();
    engine.SetKeepMoveJournal(true);
    Transform& root = engine.CreateObject("root").transform();
    Transform& mid = engine.CreateObject("mid", &root).transform();
    Transform& leaf = engine.CreateObject("leaf", &mid).transform();
    Transform& sibling = engine.CreateObject("sibling", &root).transform();
    // Rounds and stamps rise in one sequence: this round is below the stamp that MarkSubtree sets,
    // and the next round is above it.
    const uint64_t round = key.NewRound();

    const uint64_t leafBefore = leaf.subtreeStamp();
    const uint64_t siblingBefore = sibling.subtreeStamp();
    key.MarkSubtree(mid);
    EXPECT_GT(mid.subtreeStamp(), round);
    EXPECT_EQ(root.subtreeStamp(), mid.subtreeStamp());
    EXPECT_EQ(leaf.subtreeStamp(), leafBefore);
    EXPECT_EQ(sibling.subtreeStamp(), siblingBefore);
    EXPECT_GT(key.NewRound(), mid.subtreeStamp());

    leaf.SetLocalPosition(Vector3(1, 2, 3));
    const uint64_t moved = leaf.changeStamp();
    // Empties the journal, so the leaf can only be back in it through Rejournal.
    engine.ClearMovedTransforms();
    ASSERT_FALSE(leaf.inMoveJournal());
    key.Rejournal(leaf);
    EXPECT_TRUE(leaf.inMoveJournal());
    EXPECT_EQ(leaf.changeStamp(), moved);
    EXPECT_EQ(engine.movedTransforms(), std::vector<Transform*>{&leaf});
}

}  // namespace
}  // namespace engine
