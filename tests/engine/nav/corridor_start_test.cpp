// Moving a corridor's start without the surface walk stands in for the corridor's own
// move, so whenever it moves one it must leave it as dtPathCorridor::movePosition does, to
// the bit: position, path and target.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <DetourPathCorridor.h>

#include "detour_mesh_fixture.h"
#include "engine/nav/corridor_start.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using nav_detail::MoveCorridorStartWithin;
using nav_detail::ToVector;
using testing::kCorridorRoom;
using testing::SameBits;

// Keeps a pair of corridors in step: one is moved by the function under test, the other by
// Detour's own move, and after each move the two are compared.
class CorridorStartTest : public testing::DetourMeshTest {
protected:
    // Two corridors holding the same path from `at` on `start`.
    void Hold(dtPolyRef start, const float* at, const float* target,
              const std::vector<dtPolyRef>& path) {
        for (dtPathCorridor* c : {&mine, &theirs}) {
            // A corridor is given its buffer once, since init must not be called on one that
            // already has it; later calls of Hold reuse it.
            if (!c->getPath()) {
                ASSERT_TRUE(c->init(kCorridorRoom));
            }
            // The order matters: reset sets the position but leaves a path of one polygon, and
            // setCorridor then puts in the target and the whole path without touching the
            // position.
            c->reset(start, at);
            c->setCorridor(target, path.data(), static_cast<int>(path.size()));
        }
    }

    // Moves both to `to`; true when the walk-free move took it.
    bool MoveBoth(const float* to) {
        const bool took =
            MoveCorridorStartWithin(mine, to, mesh->query(), mesh->lonePolygons(), scratch.data());
        theirs.movePosition(to, &mesh->query(), &Filter());
        // When the walk-free move declines, Detour's move is made here as well, so both corridors
        // start the next move from the same state.
        if (!took) mine.movePosition(to, &mesh->query(), &Filter());
        EXPECT_TRUE(SameBits(mine.getPos(), theirs.getPos())) << to[0] << " " << to[2];
        EXPECT_TRUE(SameBits(mine.getTarget(), theirs.getTarget()));
        EXPECT_EQ(mine.getPathCount(), theirs.getPathCount());
        // Bounded by both counts, so paths of different length are reported by the check above and
        // not read past their end.
        for (int i = 0; i < theirs.getPathCount() && i < mine.getPathCount(); ++i)
            EXPECT_EQ(mine.getPath()[i], theirs.getPath()[i]) << "polygon " << i;
        return took;
    }

    dtPathCorridor mine, theirs;
    std::vector<dtPolyRef> scratch = std::vector<dtPolyRef>(kCorridorRoom);
};

TEST_F(CorridorStartTest, StartsMovedWithinTheFirstPolygonMatchTheCorridorsOwnMove) {
    const Vector3 ends[] = {testing::kNorth, testing::kPlatform, {8, 0, 8}, {-9, 0, -9}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-10.5f, 18.5f), step(-0.6f, 0.6f),
        lift(-0.3f, 0.8f);
    int took = 0, moves = 0;
    for (int n = 0; n < 300; ++n) {
        const Vector3 from{across(rng), 0.0f, across(rng) * 0.6f};
        float a[3], b[3];
        const dtPolyRef start = PolyAt(from, a);
        const dtPolyRef end = PolyAt(ends[n % 4], b);
        if (!start || !end) continue;
        std::vector<dtPolyRef> path(kCorridorRoom);
        int count = 0;
        mesh->query().findPath(start, end, a, b, &Filter(), path.data(), &count, kCorridorRoom);
        if (count <= 0) continue;
        path.resize(static_cast<size_t>(count));
        Hold(start, a, b, path);
        // A body wandering about its polygon and off it, at and off the surface's height.
        for (int k = 0; k < 12; ++k) {
            // The steps add up from the corridor's current position, while the height is taken
            // from the start point each time and so does not drift.
            const float raw[3] = {mine.getPos()[0] + step(rng), a[1] + lift(rng),
                                  mine.getPos()[2] + step(rng)};
            float onMesh[3];
            const float* to = raw;
            // Even turns use the point projected onto the mesh, odd turns the raw one; a raw point
            // with no polygon near it is used as it is.
            if (k % 2 == 0 && PolyAt(ToVector(raw), onMesh)) to = onMesh;
            ++moves;
            took += MoveBoth(to) ? 1 : 0;
        }
    }
    EXPECT_GT(moves, 1000);
    // Both outcomes must be common enough to mean something: more than a third taken, yet at least
    // one left to Detour.
    EXPECT_GT(took, moves / 3);
    EXPECT_LT(took, moves);
}

TEST_F(CorridorStartTest, APathThatComesBackToItsFirstPolygonIsLeftToTheWalk) {
    float a[3], b[3];
    const dtPolyRef start = PolyAt(testing::kSouth, a);
    const dtPolyRef other = PolyAt(testing::kNorth, b);
    ASSERT_TRUE(start && other && start != other);
    struct Case {
        const char* name;
        std::vector<dtPolyRef> path;
        bool takes;
    };
    // Detour joins the polygons it walked over to the last place they appear on the path. For
    // start, other, start that is the third entry, so its move would cut the path to one polygon,
    // which a move that only shifts the position would miss.
    const Case cases[] = {
        {"once", {start}, true},
        {"then another", {start, other}, true},
        {"back again", {start, other, start}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(start, a, b, c.path);
        const float to[3] = {a[0] + 0.01f, a[1], a[2] - 0.01f};
        EXPECT_EQ(
            MoveCorridorStartWithin(mine, to, mesh->query(), mesh->lonePolygons(), scratch.data()),
            c.takes);
        // A refusal must leave the corridor as it was, because the caller then makes the ordinary
        // move from it.
        if (!c.takes) {
            EXPECT_TRUE(SameBits(mine.getPos(), a));
            EXPECT_EQ(mine.getPathCount(), 3);
        }
    }
}

}  // namespace
}  // namespace engine
