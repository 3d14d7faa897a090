#pragma once
// The test level's Detour mesh, for tests that ask its queries and corridors directly.

#include <gtest/gtest.h>

#include <cstring>

#include <DetourNavMesh.h>

#include "engine/core/log.h"
#include "engine/nav/detour_mesh.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "nav_test_level.h"

namespace engine::testing {

// Whether two of Detour's points are the same to the bit.
inline bool SameBits(const float* a, const float* b) {
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

// Room for the polygons of one corridor.
inline constexpr int kCorridorRoom = 256;

class DetourMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        BuildTestLevel(engine);
        ASSERT_TRUE(NavMesh::Build());
        mesh = engine.System<Navigation>().detourMesh();
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override { Log::SetStderr(true); }

    const dtQueryFilter& Filter() { return mesh->Filter(kAllNavAreas); }

    // The polygon nearest `p`, with the point on it written to `onMesh`.
    dtPolyRef PolyAt(const Vector3& p, float* onMesh) {
        Vector3 at;
        const dtPolyRef ref = mesh->Nearest(p, mesh->projectionExtents(), Filter(), at);
        onMesh[0] = at.x;
        onMesh[1] = at.y;
        onMesh[2] = at.z;
        return ref;
    }

    Engine engine;
    nav_detail::DetourMesh* mesh = nullptr;
};

}  // namespace engine::testing
