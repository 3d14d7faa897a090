// The crowd is spared its visibility shortcut for corridors of one polygon, on the grounds
// that the shortcut never changes them. That is Detour's behaviour, checked here over the
// test level, next to corridors of more polygons, which it does change.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <DetourPathCorridor.h>

#include "detour_mesh_fixture.h"

namespace engine {
namespace {

using testing::kCorridorRoom;

// As the crowd's agents ask for it: 30 radii of half a metre.
constexpr float kOptimizationRange = 15.0f;

class CorridorShortcutTest : public testing::DetourMeshTest {};

TEST_F(CorridorShortcutTest, OnlyCorridorsOfMorePolygonsThanOneAreShortened) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-9.8f, 17.8f), z(-9.8f, 9.8f);
    const auto somewhere = [&] { return Vector3(x(random), 1.5f, z(random)); };
    std::vector<dtPolyRef> path(kCorridorRoom);
    int single = 0, longer = 0, shortened = 0;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        float from[3], via[3], to[3];
        const dtPolyRef start = PolyAt(somewhere(), from);
        const dtPolyRef turn = PolyAt(somewhere(), via);
        const dtPolyRef end = PolyAt(somewhere(), to);
        if (!start || !turn || !end) continue;
        // Every other corridor takes a detour by a third point, as a corridor whose end
        // was moved about does: the shortcut has something to cut there.
        int count = 0;
        if (i % 2) {
            mesh->query().findPath(start, end, from, to, &Filter(), path.data(), &count,
                                   kCorridorRoom);
        } else {
            int first = 0, second = 0;
            mesh->query().findPath(start, turn, from, via, &Filter(), path.data(), &first,
                                   kCorridorRoom / 2);
            if (first == 0) continue;
            mesh->query().findPath(turn, end, via, to, &Filter(), path.data() + first - 1, &second,
                                   kCorridorRoom / 2);
            if (second == 0) continue;
            count = first - 1 + second;
        }
        if (count == 0) continue;
        dtPathCorridor c;
        ASSERT_TRUE(c.init(kCorridorRoom));
        c.reset(start, from);
        c.setCorridor(to, path.data(), count);
        // Towards the end, or a point past the corridor's first polygon, as the crowd aims.
        const Vector3 aim = i % 3 ? Vector3(to[0], to[1], to[2]) : somewhere();
        const float next[3] = {aim.x, aim.y, aim.z};
        const std::vector<dtPolyRef> before(c.getPath(), c.getPath() + c.getPathCount());
        c.optimizePathVisibility(next, kOptimizationRange, &mesh->query(), &Filter());
        const std::vector<dtPolyRef> after(c.getPath(), c.getPath() + c.getPathCount());
        if (count == 1) {
            ++single;
            EXPECT_EQ(after, before);
        } else {
            ++longer;
            shortened += after != before;
        }
    }
    // Both kinds were met, and the shortcut was seen at work on the longer ones.
    EXPECT_GT(single, 100);
    EXPECT_GT(longer, 100);
    EXPECT_GT(shortened, 0);
}

}  // namespace
}  // namespace engine
