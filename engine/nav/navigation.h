#pragma once
// The navigation facility of one engine: the mesh of the loaded level and the agents that
// move over it.
//
// The mesh is built when a scene has loaded (and on demand with Build) from every active
// NavMeshGeometry plus whatever the geometry providers add; the settings come from the
// first active NavMeshSettings. With a profile folder, a built mesh is kept under
// <profile>/navcache/ and read back the next time the same geometry and settings come up;
// an unusable cache file is reported, removed and rebuilt.
//
// Agents move in the physics step, after every FixedUpdate and before the other systems'
// steps (priority -100), so colliders that follow agent objects see where they went. The
// same sequence of calls and steps always gives the same positions, to the bit.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_types.h"

namespace engine {

class NavAgent;
class NavGeometry;

namespace nav_detail {
class AgentCrowd;
class DetourMesh;
}  // namespace nav_detail

// Adds triangles to the geometry a mesh is built from, e.g. from colliders marked walkable.
using NavGeometryProvider = std::function<void(Engine&, NavGeometry&)>;

struct NavBuildStats {
    int builds = 0;        // meshes made with Recast
    int cacheLoads = 0;    // meshes read from the cache instead
    int cacheRejects = 0;  // cache files found unusable (and rebuilt)
};

class Navigation : public EngineSystem {
public:
    explicit Navigation(Engine& engine);
    ~Navigation() override;

    int Priority() const override { return -100; }
    void PhysicsStep() override;
    void SceneLoaded(const std::string& scene) override;

    // Providers run in the order added, after the NavMeshGeometry components.
    int AddGeometryProvider(NavGeometryProvider provider);
    void RemoveGeometryProvider(int id);

    // Replaces the mesh with one of the current world and puts every enabled agent on it.
    // False (logged) when no mesh came of it: no floor, or the level cannot be built.
    bool Build();
    bool hasMesh() const { return mesh_ != nullptr; }
    int polygonCount() const;
    const NavBuildSettings& settings() const { return settings_; }
    const NavBuildStats& stats() const { return stats_; }

    // See NavMesh for what these answer.
    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);
    bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                       NavMeshPath& path);
    bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);

    // The engine-side pieces, for NavAgent and benchmarks; null without a mesh.
    nav_detail::AgentCrowd* crowd() { return crowd_.get(); }
    nav_detail::DetourMesh* detourMesh() { return mesh_.get(); }

private:
    friend class NavAgent;
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    // A full crowd refuses agents as they come; the scene's settings say how many it takes,
    // so that is said once a crowd, with the first one refused.
    void ReportCrowdFull(const std::string& agent);
    void CollectWalkableColliders(NavGeometry& geometry);
    void DropMesh();

    Engine& engine_;
    NavBuildSettings settings_;
    NavBuildStats stats_;
    std::string meshScene_;  // the active scene when the mesh was built
    bool crowdFullReported_ = false;
    std::unique_ptr<nav_detail::DetourMesh> mesh_;
    std::unique_ptr<nav_detail::AgentCrowd> crowd_;  // uses mesh_, so it is freed first
    std::vector<Ref<NavAgent>> agents_;              // in the order they were enabled
    std::vector<std::pair<int, NavGeometryProvider>> providers_;
    int nextProviderId_ = 1;
};

}  // namespace engine
