// The kept answers stand in for the mesh's own queries, so every answer and every corridor
// moved with them must match what the queries and the corridor give by themselves, to the bit.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <DetourPathCorridor.h>

#include "detour_mesh_fixture.h"
#include "engine/nav/shared_mesh_answers.h"
#include "nav_test_level.h"

namespace engine {
namespace {

using nav_detail::MoveCorridorTarget;
using nav_detail::SharedMeshAnswers;
using nav_detail::ToVector;
using testing::kCorridorRoom;
using testing::kIsland;
using testing::kNorth;
using testing::kPlatform;
using testing::kSouth;
using testing::SameBits;

// Each test works on two sides: the expected one asks Detour directly, the other goes through
// MoveCorridorTarget and a SharedMeshAnswers, and the two are compared bit for bit. Plan gives
// both sides the same starting corridor, so a later difference comes from the move and not from
// the path. One SharedMeshAnswers serves a whole test, so answers kept for one case or agent are
// still around when the next one asks.
class SharedMeshAnswersTest : public testing::DetourMeshTest {
protected:
    // A corridor from `from` to `to` as the crowd's agents hold one.
    void Plan(dtPathCorridor& c, const Vector3& from, const Vector3& to) {
        // PolyAt supplies both the polygon and the point used on it. The asserts below leave only
        // Plan when they fail, not the test that called it.
        float a[3], b[3];
        const dtPolyRef start = PolyAt(from, a);
        const dtPolyRef end = PolyAt(to, b);
        ASSERT_TRUE(start && end);
        std::vector<dtPolyRef> path(kCorridorRoom);
        int count = 0;
        mesh->query().findPath(start, end, a, b, &Filter(), path.data(), &count, kCorridorRoom);
        ASSERT_GT(count, 0);
        // The path buffer is null until init, which may run only once per corridor. A corridor
        // planned afresh keeps its buffer.
        if (!c.getPath()) {
            ASSERT_TRUE(c.init(kCorridorRoom));
        }
        // reset must come first: it sets the position, but also cuts the path to the start polygon
        // and puts the target there. setCorridor then replaces path and target and leaves the
        // position alone.
        c.reset(start, a);
        c.setCorridor(b, path.data(), count);
    }

    // The position is not compared, because moving the target leaves it as it was. The count is
    // asserted so that the loop can't read past the shorter path.
    static void ExpectSameCorridor(const dtPathCorridor& got, const dtPathCorridor& want) {
        EXPECT_TRUE(SameBits(got.getTarget(), want.getTarget()));
        ASSERT_EQ(got.getPathCount(), want.getPathCount());
        for (int i = 0; i < want.getPathCount(); ++i)
            EXPECT_EQ(got.getPath()[i], want.getPath()[i]) << "polygon " << i;
    }
};

TEST_F(SharedMeshAnswersTest, CorridorEndsMoveAsTheCorridorMovesThemItself) {
    struct Case {
        const char* what;
        Vector3 from, end;
        std::vector<Vector3> moves;  // where the end is sent, in turn
        int room;                    // the room the merge may use
    };
    // Moves add up: each begins where the last one left the end. In the wall case the mesh stops
    // near z = -0.8, so an end sent from z = -1 to z = 0.5 is held there, and the next move starts
    // from that edge. Detour's own corridor is not given `room`, so limits of 1 and 4 must give
    // the same result as 200.
    const Case cases[] = {
        {"short steps on the open floor",
         kSouth,
         {-4, 0, -6},
         {{-3.9f, 0, -6}, {-3.5f, 0, -5}, {-3, 0, -4}},
         200},
        {"into the wall and along it",
         kSouth,
         {-2, 0, -1},
         {{-2, 0, 0.5f}, {1, 0, -0.1f}, {4, 0, 1}},
         200},
        {"through the gap", kSouth, {7, 0, -1}, {{8, 0, 1}, {8, 0, 3}, {-6, 0, 6}}, 200},
        {"up the ramp onto the platform",
         {4, 0, 0},
         {9, 0, 0},
         {{12, 0.75f, 0}, kPlatform, {17.9f, 1.5f, 1.9f}},
         200},
        {"towards the island off the floor's edge",
         {4, 0, 0},
         {9, 0, 3},
         {{9.9f, 0, 3}, kIsland},
         200},
        {"back to where it started", kNorth, {-5, 0, 6}, {{-6, 0, 6}, {-5, 0, 6}, {-5, 0, 6}}, 200},
        {"a merge with no room", kSouth, kNorth, {{-5, 0, 6}, {8, 0, 8}, {-8, 0, 8}}, 1},
        {"a merge with just the room", kSouth, {7, 0, -1}, {{8, 0, 1}, {8, 0, 3}}, 4},
    };
    SharedMeshAnswers answers(mesh->query());
    std::vector<dtPolyRef> scratch(kCorridorRoom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two agents whose corridors end at the same point, sent to the same points: the
        // second is moved with the first one's kept walks.
        dtPathCorridor own, first, second;
        Plan(own, c.from, c.end);
        Plan(first, c.from, c.end);
        Plan(second, c.from, c.end);
        for (const Vector3& m : c.moves) {
            const float to[3] = {m.x, m.y, m.z};
            // Detour's own move is the reference, for the returned flag as well as for the
            // corridor.
            const bool moved = own.moveTargetPosition(to, &mesh->query(), &Filter());
            EXPECT_EQ(MoveCorridorTarget(first, to, Filter(), mesh->query(), answers, c.room,
                                         scratch.data()),
                      moved);
            // The first corridor has just asked this with the same end polygon, end point, target
            // and filter, so a kept walk can answer it.
            EXPECT_EQ(MoveCorridorTarget(second, to, Filter(), mesh->query(), answers, c.room,
                                         scratch.data()),
                      moved);
            ExpectSameCorridor(first, own);
            ExpectSameCorridor(second, own);
        }
    }
}

// The paths are set by hand and need not join up on the mesh: a target move walks from the last
// polygon and the target point only.
TEST_F(SharedMeshAnswersTest, AnEndStayingOnItsPolygonKeepsThePathUnlessThePathReturnsThere) {
    float a[3], b[3];
    const dtPolyRef start = PolyAt(kSouth, a);
    const dtPolyRef other = PolyAt(kNorth, b);
    ASSERT_TRUE(start && other && start != other);
    struct Case {
        const char* what;
        std::vector<dtPolyRef> path;  // ending on `start`, with the target at kSouth
    };
    // With a walk that visits only `start`, {other, start} matches at its last entry and stays
    // whole, while {start, other, start} matches at index 0 and is cut to {start}. Keeping the
    // path just because the end polygon is unchanged would get the last case wrong.
    const Case cases[] = {
        {"one polygon", {start}},
        {"from another", {other, start}},
        // Detour merges the walk in at the first place the path holds its polygon.
        {"through it before", {start, other, start}},
    };
    SharedMeshAnswers answers(mesh->query());
    std::vector<dtPolyRef> scratch(kCorridorRoom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dtPathCorridor own, mine;
        for (dtPathCorridor* k : {&own, &mine}) {
            ASSERT_TRUE(k->init(kCorridorRoom));
            k->reset(c.path.front(), a);
            k->setCorridor(a, c.path.data(), static_cast<int>(c.path.size()));
        }
        const float to[3] = {a[0] + 0.05f, a[1], a[2] - 0.05f};
        const bool moved = own.moveTargetPosition(to, &mesh->query(), &Filter());
        EXPECT_EQ(MoveCorridorTarget(mine, to, Filter(), mesh->query(), answers, kCorridorRoom,
                                     scratch.data()),
                  moved);
        ExpectSameCorridor(mine, own);
    }
}

TEST_F(SharedMeshAnswersTest, ChasersOfOneMovingPointKeepTheirOwnCorridors) {
    // Agents spread over the floor chase one point that wanders about; each frame each
    // moves its corridor's end to it, or plans afresh now and then, as the crowd does.
    std::mt19937 random(11);
    // Half a unit inside the floor's edges at -10 and 10.
    std::uniform_real_distribution<float> coordinate(-9.5f, 9.5f);
    const auto onFloor = [&] { return Vector3(coordinate(random), 0, coordinate(random)); };
    constexpr int kChasers = 6;
    // Sized once and not grown, since each corridor owns a raw buffer that its destructor frees.
    std::vector<dtPathCorridor> own(kChasers), shared(kChasers);
    Vector3 point = onFloor();
    for (int i = 0; i < kChasers; ++i) {
        const Vector3 from = onFloor();
        Plan(own[static_cast<size_t>(i)], from, point);
        Plan(shared[static_cast<size_t>(i)], from, point);
    }
    SharedMeshAnswers answers(mesh->query());
    std::vector<dtPolyRef> scratch(kCorridorRoom);
    for (int frame = 0; frame < 300; ++frame) {
        SCOPED_TRACE(frame);
        // The point jumps at frames 0, 40, 80 and so on; in between it shifts by at most 9.5 *
        // 0.05 = 0.475 along x and z.
        point = frame % 40 == 0
                    ? onFloor()
                    : point + Vector3(coordinate(random), 0, coordinate(random)) * 0.05f;
        // Dropping the kept answers at frames 0, 17, 34 and so on must not show in any corridor.
        if (frame % 17 == 0) answers.Forget();
        const float to[3] = {point.x, point.y, point.z};
        for (int i = 0; i < kChasers; ++i) {
            dtPathCorridor& o = own[static_cast<size_t>(i)];
            dtPathCorridor& s = shared[static_cast<size_t>(i)];
            // At most one chaser plans per frame: chaser 0 at frames 0, 53, 106, chaser 5 at 5,
            // 58, 111. Both sides must plan together to stay comparable, and the new path already
            // leads to the point, so the move is skipped.
            if (frame % 53 == i) {
                Plan(o, ToVector(o.getPos()), point);
                Plan(s, ToVector(s.getPos()), point);
                continue;
            }
            const bool moved = o.moveTargetPosition(to, &mesh->query(), &Filter());
            ASSERT_EQ(
                MoveCorridorTarget(s, to, Filter(), mesh->query(), answers, 200, scratch.data()),
                moved);
            ExpectSameCorridor(s, o);
        }
    }
}

TEST_F(SharedMeshAnswersTest, KeptAnswersAreOnlyGivenForTheSameQuestion) {
    float south[3], north[3], platform[3];
    const dtPolyRef southPoly = PolyAt(kSouth, south);
    const dtPolyRef northPoly = PolyAt(kNorth, north);
    const dtPolyRef platformPoly = PolyAt(kPlatform, platform);
    ASSERT_TRUE(southPoly && northPoly && platformPoly);
    ASSERT_NE(southPoly, northPoly);
    // The next float towards 1, the smallest change z can have; a comparison with any tolerance
    // would take it for `south`.
    float nudged[3] = {south[0], south[1], std::nextafter(south[2], 1.0f)};
    float east[3] = {9, 0, -6};
    // A filter that lets no polygon but the start be entered, and one like the mesh's own.
    dtQueryFilter closed, open;
    closed.setIncludeFlags(0);
    // Same flags as the mesh's filter, but a separate object.
    open.setIncludeFlags(Filter().getIncludeFlags());
    open.setExcludeFlags(Filter().getExcludeFlags());
    struct Ask {
        const char* what;
        dtPolyRef start;
        const float* from;
        const float* to;
        const dtQueryFilter* filter;
    };
    // The order matters. Questions differ from the first in one part at a time, be it start
    // polygon, start point, end or filter, and the first returns later to show that it was neither
    // mixed up nor lost. Some pairs make little sense, such as north's polygon with south's point,
    // but Detour's answer is still the one to match.
    const Ask asks[] = {
        {"south to east", southPoly, south, east, &open},
        {"again", southPoly, south, east, &open},
        {"another start polygon", northPoly, south, east, &open},
        {"a start one bit away", southPoly, nudged, east, &open},
        {"another end", southPoly, south, north, &open},
        {"a filter that enters nothing", southPoly, south, east, &closed},
        {"the same filter opened", southPoly, south, east, &closed},
        {"the first once more", southPoly, south, east, &open},
        {"a sixth question", platformPoly, platform, east, &open},
        {"the first after the others pushed it out", southPoly, south, east, &open},
    };
    SharedMeshAnswers answers(mesh->query());
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.what);
        // The label picks the step, so it must stay equal to the text in the table. The filter
        // keeps its address and only its flags change: telling filters apart by pointer would
        // return the closed walk here.
        if (std::strcmp(a.what, "the same filter opened") == 0)
            closed.setIncludeFlags(Filter().getIncludeFlags());
        float result[3];
        dtPolyRef visited[SharedMeshAnswers::kMaxVisited];
        int count = 0;
        // The visited limit must be the one SharedMeshAnswers uses, because a full buffer shows in
        // both the status and the count.
        const dtStatus status =
            mesh->query().moveAlongSurface(a.start, a.from, a.to, a.filter, result, visited, &count,
                                           SharedMeshAnswers::kMaxVisited);
        const SharedMeshAnswers::Walk& walk =
            answers.MoveAlongSurface(a.start, a.from, a.to, *a.filter);
        EXPECT_EQ(walk.status, status);
        EXPECT_TRUE(SameBits(walk.result, result));
        ASSERT_EQ(walk.visitedCount, count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(walk.visited[static_cast<size_t>(i)], visited[i]);
    }
    closed.setIncludeFlags(0);

    struct Point {
        const char* what;
        dtPolyRef poly;
        const float* point;
    };
    // The same scheme for the boundary query, which takes no filter: polygon and point are varied
    // separately. Polygon 0 is no valid reference, so that query fails, and the question after it
    // must still succeed.
    const Point points[] = {
        {"south's own polygon", southPoly, south},
        {"again", southPoly, south},
        {"north's polygon", northPoly, south},
        {"one bit away", southPoly, nudged},
        {"another point", southPoly, east},
        {"the platform", platformPoly, east},
        {"no polygon", 0, south},
        {"south once more", southPoly, south},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        float want[3] = {}, got[3] = {};
        const bool found =
            dtStatusSucceed(mesh->query().closestPointOnPolyBoundary(p.poly, p.point, want));
        EXPECT_EQ(answers.ClosestPointOnPolyBoundary(p.poly, p.point, got), found);
        // After a failure only the verdict counts; the output point is left unchecked.
        if (found) {
            EXPECT_TRUE(SameBits(got, want));
        }
    }
}

}  // namespace
}  // namespace engine
