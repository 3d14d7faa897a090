// Path queries through our layer against the same queries made on Detour directly, and the
// cost of moving a crowd of agents one physics step.

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/detour_mesh.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/navigation.h"

namespace {

using namespace engine;

// A 60 x 60 yard with a lattice of pillars and a few long walls: paths of every length, with
// turns, over about two thousand polygons.
void BuildYard(Engine& engine) {
    // Vertices are built around the box's own origin and the transform carries the position, so
    // the centre must not be added to the corners as well.
    auto box = [&](const Vector3& center, const Vector3& size) {
        SceneObject& o = engine.CreateObject("box");
        o.transform().SetPosition(center);
        auto* g = o.AddComponent<NavMeshGeometry>();
        const Vector3 h = size * 0.5f;
        // Corners 0 to 3 are the bottom ring and 4 to 7 the top ring in the same order, so corner
        // i + 4 lies straight above corner i. The triangle list depends on this order.
        const Vector3 c[8] = {{-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z},
                              {h.x, -h.y, -h.z},  {-h.x, h.y, -h.z}, {-h.x, h.y, h.z},
                              {h.x, h.y, h.z},    {h.x, h.y, -h.z}};
        g->vertices.assign(std::begin(c), std::end(c));
        // Top clockwise from above, so it faces up; the sides only need to block.
        g->triangles = {4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5,
                        2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7, 0, 3, 2, 0, 2, 1};
    };
    // Centred at -0.5 and 1 high, the floor has its top at y = 0. The pillars and walls, centred
    // at 1 and 2 high, stand exactly on it.
    box({0, -0.5f, 0}, {60, 1, 60});
    // Nine by nine pillars, centred from -21 to 27 on both axes. Spaced 6 apart and 1.5 wide, they
    // leave lanes of 4.5 between them.
    for (int x = -4; x <= 4; ++x)
        for (int z = -4; z <= 4; ++z) box({x * 6.0f + 3, 1, z * 6.0f + 3}, {1.5f, 2, 1.5f});
    // The walls stop short of the floor's edges at ±30 (this one spans x from -25 to 5), so paths
    // have to turn round their ends.
    box({-10, 1, 0}, {30, 2, 0.5f});
    box({12, 1, -15}, {0.5f, 2, 24});
    box({5, 1, 18}, {36, 2, 0.5f});
}

// The engine is declared before the reference taken from it, and must stay so, because members are
// initialised in declaration order.
struct Yard {
    Engine engine;
    Navigation& nav = engine.System<Navigation>();
    std::vector<std::pair<Vector3, Vector3>> pairs;

    explicit Yard(int pairCount) {
        Log::SetStderr(false);
        BuildYard(engine);
        // The build has to follow the boxes, and the sampling below needs the finished mesh.
        nav.Build();
        // The fixed seed gives yards of the same size the same pairs, so the two path benchmarks
        // answer the same 1000 queries.
        Random random(7);
        // Draws points until one lies within 0.5 of the mesh, and returns the point found on the
        // mesh, not the one drawn. With an empty mesh it would loop forever.
        auto point = [&] {
            for (;;) {
                NavMeshHit hit;
                const Vector3 p(random.Range(-29.0f, 29.0f), 0, random.Range(-29.0f, 29.0f));
                if (nav.SamplePosition(p, hit, 0.5f, kAllNavAreas)) return hit.position;
            }
        };
        for (int i = 0; i < pairCount; ++i) pairs.emplace_back(point(), point());
    }
    ~Yard() { Log::SetStderr(true); }
};

void NavPathQueries1000ThroughOurLayer(benchmark::State& state) {
    Yard yard(1000);
    NavMeshPath path;
    size_t corners = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : yard.pairs) {
            yard.nav.CalculatePath(from, to, kAllNavAreas, path);
            corners += path.corners.size();
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["polygons"] = yard.nav.polygonCount();
}
BENCHMARK(NavPathQueries1000ThroughOurLayer)->Unit(benchmark::kMillisecond);

void NavPathQueries1000ThroughRawDetour(benchmark::State& state) {
    Yard yard(1000);
    using nav_detail::DetourMesh;
    nav_detail::NavMeshQueryPtr query(dtAllocNavMeshQuery());
    // The query runs on the very mesh the yard built, with the layer's own search node constant,
    // so the polygons searched are the same.
    query->init(&yard.nav.detourMesh()->mesh(), DetourMesh::kSearchNodes);
    // A default filter charges every area a cost of 1, so the search weighs plain distance.
    dtQueryFilter filter;
    const Vector3 e = yard.nav.detourMesh()->projectionExtents();
    const float extents[3] = {e.x, e.y, e.z};
    std::vector<dtPolyRef> polys(DetourMesh::kMaxPathPolygons);
    std::vector<float> straight(DetourMesh::kMaxCorners * 3);
    size_t corners = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : yard.pairs) {
            const float a[3] = {from.x, from.y, from.z};
            const float b[3] = {to.x, to.y, to.z};
            dtPolyRef startRef = 0;
            dtPolyRef endRef = 0;
            float start[3];
            float end[3];
            query->findNearestPoly(a, extents, &filter, &startRef, start);
            query->findNearestPoly(b, extents, &filter, &endRef, end);
            int count = 0;
            query->findPath(startRef, endRef, start, end, &filter, polys.data(), &count,
                            DetourMesh::kMaxPathPolygons);
            // A last polygon other than the end's means the path is partial. The end is then moved
            // onto that polygon, so that the corners are laid inside the corridor actually found.
            // The test on count keeps the index from going below zero.
            if (count > 0 && polys[static_cast<size_t>(count - 1)] != endRef)
                query->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], end, end, nullptr);
            int n = 0;
            // The two null arguments decline the optional corner flags and polygon references. The
            // count includes both ends, so an unobstructed path adds 2.
            query->findStraightPath(start, end, polys.data(), count, straight.data(), nullptr,
                                    nullptr, &n, DetourMesh::kMaxCorners);
            corners += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(NavPathQueries1000ThroughRawDetour)->Unit(benchmark::kMillisecond);

void NavPhysicsStepOf100Agents(benchmark::State& state) {
    // The first 100 pairs place the agents and give their first destinations; the other 100 supply
    // fresh destinations later.
    Yard yard(200);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        SceneObject& o = yard.engine.CreateObject("agent");
        o.transform().SetPosition(yard.pairs[static_cast<size_t>(i)].first);
        auto* agent = o.AddComponent<NavAgent>();
        agent->SetRadius(0.6f);
        agent->SetAngularSpeed(360);
        agent->SetObstacleAvoidanceType(ObstacleAvoidanceType::Low);
        agent->SetDestination(yard.pairs[static_cast<size_t>(i)].second);
        agents.push_back(agent);
    }
    // Counts on past the pairs already used and wraps by the modulo: 100 to 199, then 0 again.
    size_t next = 100;
    for (auto _ : state) {
        yard.engine.Frame(yard.engine.time().fixedDeltaTime);  // exactly one physics step
        // Arrived agents set off again, so the crowd keeps walking.
        for (NavAgent* agent : agents)
            if (agent->velocity() == Vector3::zero() && agent->remainingDistance() < 0.1f)
                agent->SetDestination(yard.pairs[next++ % yard.pairs.size()].second);
    }
    // An item is one agent moved one step, so the rate is in agent-steps.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(NavPhysicsStepOf100Agents)->Unit(benchmark::kMicrosecond);

// A village's day: 100 agents of which half hold their place (stopped where they stand,
// as NPCs idle at home), in pairs side by side, and half walk among them to their
// destinations; the walkers still have to steer round those who stand.
void NavPhysicsStepOf100AgentsHalfHolding(benchmark::State& state) {
    Yard yard(200);
    std::vector<NavAgent*> walkers;
    for (int i = 0; i < 100; ++i) {
        SceneObject& o = yard.engine.CreateObject("agent");
        // Halving and doubling rounds i down to an even number: agents 6 and 7 both stand about
        // the start of pair 6.
        const Vector3 at = yard.pairs[static_cast<size_t>(i / 2 * 2)].first;
        // The two centres are 1.4 apart, more than two radii of 0.6, so neighbours start with a
        // gap of 0.2.
        o.transform().SetPosition(at + Vector3(i % 2 ? 0.7f : -0.7f, 0, 0));
        auto* agent = o.AddComponent<NavAgent>();
        agent->SetRadius(0.6f);
        agent->SetAngularSpeed(360);
        agent->SetObstacleAvoidanceType(ObstacleAvoidanceType::Low);
        agent->SetDestination(yard.pairs[static_cast<size_t>(i)].second);
        // Odd agents hold and even ones walk, 50 of each. The holders are given a destination
        // first, so they are stopped with somewhere to go.
        if (i % 2) {
            agent->SetIsStopped(true);
        } else {
            walkers.push_back(agent);
        }
    }
    size_t next = 100;
    for (auto _ : state) {
        yard.engine.Frame(yard.engine.time().fixedDeltaTime);  // exactly one physics step
        // Only walkers are sent on. Both tests are needed: a walker may stand still far from its
        // goal when blocked, or be near it and still moving.
        for (NavAgent* agent : walkers)
            if (agent->velocity() == Vector3::zero() && agent->remainingDistance() < 0.1f)
                agent->SetDestination(yard.pairs[next++ % yard.pairs.size()].second);
    }
    // Holders count as items too, which keeps the rate comparable with the benchmark where all 100
    // walk.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(NavPhysicsStepOf100AgentsHalfHolding)->Unit(benchmark::kMicrosecond);

}  // namespace
