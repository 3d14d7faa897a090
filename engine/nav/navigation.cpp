/*
 * Gathers level triangles from the scene, the walkable colliders and the providers, has a mesh
 * loaded or built from them, and sets up a crowd in which the agents move. Build replaces mesh and
 * crowd together, so after it either both exist or neither does. Agents stay registered across
 * rebuilds: they are detached before the old crowd goes and attached again once the new one is
 * ready. The physics step moves them through the crowd, while the queries go straight to the mesh
 * and fail when there is none.
 */
#include "engine/nav/navigation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/agent_crowd.h"
#include "engine/nav/detour_mesh.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_loader.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

// Upper end of the range Build accepts for maxAgents; a value outside [1, 4096] is reported and
// the default kept.
constexpr int kMaxAgentsLimit = 4096;

}  // namespace

Navigation::Navigation(Engine& engine) : engine_(engine) {}

Navigation::~Navigation() {
    DropMesh();
}

int Navigation::AddGeometryProvider(NavGeometryProvider provider) {
    providers_.emplace_back(nextProviderId_, std::move(provider));
    return nextProviderId_++;
}

void Navigation::RemoveGeometryProvider(int id) {
    std::erase_if(providers_, [id](const auto& p) { return p.first == id; });
}

void Navigation::CollectWalkableColliders(NavGeometry& geometry) {
    // Level colliders marked walkable are floor for the agents too. Only when the scene has
    // physics at all: the navigation never creates a physics world of its own.
    if (!engine_.FindSystem<Physics>()) return;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    Physics::CollectWalkableTriangles(vertices, triangles);
    if (!triangles.empty()) geometry.Add("walkable colliders", vertices, triangles, true);
}

void Navigation::DropMesh() {
    // Agents let go while their crowd still exists, and the crowd goes before the mesh it uses.
    // Changing this order would leave one of them pointing at freed memory.
    for (const Ref<NavAgent>& agent : agents_)
        if (agent) agent->Detach();
    crowd_.reset();
    mesh_.reset();
}

void Navigation::ReportCrowdFull(const std::string& agent) {
    // Without a crowd there is no capacity to report. The flag is cleared only when Build makes
    // the next crowd.
    if (crowdFullReported_ || !crowd_) return;
    crowdFullReported_ = true;
    Log::Warning("Navigation crowd of '" + meshScene_ + "' is full: all " +
                 std::to_string(crowd_->Capacity()) + " agent places are taken, so '" + agent +
                 "' and any more stand still (the scene's NavMeshSettings set maxAgents)");
}

bool Navigation::Build() {
    NavGeometry geometry;
    CollectNavMeshGeometry(engine_, geometry);
    CollectWalkableColliders(geometry);
    for (auto& [id, provider] : providers_) provider(engine_, geometry);

    // Start from the defaults on every build, so that a scene without settings does not inherit
    // those of the scene before it.
    settings_ = NavBuildSettings{};
    int maxAgents = NavMeshSettings{}.maxAgents;
    if (const NavMeshSettings* found = engine_.FindFirst<NavMeshSettings>()) {
        // The mesh settings are taken as a whole or not at all, but maxAgents is judged on its own
        // below: a bad cell size does not discard a good agent limit, nor the other way round.
        if (std::string problem = found->build.Problem(); !problem.empty()) {
            Log::Error("Navigation settings on '" + found->name() + "': " + problem +
                       "; the defaults are used");
        } else {
            settings_ = found->build;
        }
        if (found->maxAgents < 1 || found->maxAgents > kMaxAgentsLimit)
            Log::Error("Navigation settings on '" + found->name() + "': maxAgents must be in [1, " +
                       std::to_string(kMaxAgentsLimit) + "]; " + std::to_string(maxAgents) +
                       " are used");
        else
            maxAgents = found->maxAgents;
    }

    // Dropped before the first early return, so a build that fails leaves no mesh rather than the
    // old level's.
    DropMesh();
    // Set even when no mesh comes of the build, so it tells which scene was last built for, not
    // that a mesh exists.
    meshScene_ = engine_.scenes().activeScene();
    if (geometry.empty()) return false;
    mesh_ = nav_detail::LoadNavMesh(geometry, settings_, engine_.options().profileDir,
                                    engine_.scenes().activeScene(), stats_);
    if (!mesh_) return false;
    if (mesh_->polygonCount() == 0) {
        Log::Warning("Navigation mesh of '" + engine_.scenes().activeScene() +
                     "' has no walkable floor");
        mesh_.reset();
        return false;
    }
    std::string error;
    crowdFullReported_ = false;
    crowd_ = nav_detail::AgentCrowd::Create(*mesh_, maxAgents, &error);
    if (!crowd_) {
        Log::Error("Navigation agents cannot move: " + error);
        // A mesh without a crowd is not kept, so hasMesh also means that agents can be placed.
        mesh_.reset();
        return false;
    }
    for (const Ref<NavAgent>& agent : agents_)
        if (agent) agent->Attach();
    return true;
}

int Navigation::polygonCount() const {
    return mesh_ ? mesh_->polygonCount() : 0;
}

void Navigation::SceneLoaded(const std::string&) {
    Build();
}

void Navigation::Register(NavAgent& agent) {
    agents_.emplace_back(&agent);
    // While a new scene is being built the mesh is still the old scene's; its agents are put
    // on their own mesh once the scene has loaded.
    if (meshScene_ == engine_.scenes().activeScene()) agent.Attach();
}

void Navigation::Unregister(NavAgent& agent) {
    agent.Detach();
    // Also sweeps out references whose agent is already gone.
    std::erase_if(agents_, [&](const Ref<NavAgent>& a) { return !a || a.get() == &agent; });
}

void Navigation::PhysicsStep() {
    if (!crowd_) return;
    const float dt = engine_.time().fixedDeltaTime;
    // Three separate passes: every agent prepares before the crowd advances, and none reads its
    // result until the whole crowd has moved.
    for (const Ref<NavAgent>& agent : agents_)
        if (agent) agent->BeforeStep();
    crowd_->Step(dt);
    for (const Ref<NavAgent>& agent : agents_)
        if (agent) agent->AfterStep(dt);
}

bool Navigation::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                                int areaMask) {
    // Cleared first, so that a caller without a mesh sees no hit instead of an earlier answer.
    hit = NavMeshHit{};
    return mesh_ && mesh_->SamplePosition(source, hit, maxDistance, areaMask);
}

bool Navigation::CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                               NavMeshPath& path) {
    if (!mesh_) {
        path.ClearCorners();
        return false;
    }
    return mesh_->CalculatePath(source, target, areaMask, path);
}

bool Navigation::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                         int areaMask) {
    hit = NavMeshHit{};
    return mesh_ && mesh_->Raycast(source, target, hit, areaMask);
}

}  // namespace engine
