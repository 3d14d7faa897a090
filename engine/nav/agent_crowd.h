#pragma once
// Agents moving over a Detour mesh: a dtCrowd steers and moves them, and this class plans
// their paths at once (no path is ever pending), brakes them before the end of the path and
// stops them there. Internal to engine/nav: NavAgent is the face game code sees.
//
// Paths are found here and handed to the crowd's corridors, so Detour's own queued
// re-planning never starts; a path longer than a corridor holds is followed in pieces,
// re-planned from wherever the agent is when it nears the end of a piece.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/detour_handles.h"
#include "engine/nav/nav_types.h"
#include "engine/nav/shared_mesh_answers.h"

namespace engine::nav_detail {

class DetourMesh;

struct CrowdAgentConfig {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool stopped = false;
    ObstacleAvoidanceType avoidance = ObstacleAvoidanceType::High;

    bool operator==(const CrowdAgentConfig&) const = default;
};

class AgentCrowd {
public:
    static constexpr int kFull = -2;

    static std::unique_ptr<AgentCrowd> Create(DetourMesh& mesh, int maxAgents, std::string* error);
    ~AgentCrowd();
    AgentCrowd(const AgentCrowd&) = delete;
    AgentCrowd& operator=(const AgentCrowd&) = delete;

    // Puts an agent on the mesh point nearest `position`; -1 and *why when there is none
    // near, kFull and *why when every place is taken.
    // `hint`, when not 0, is a polygon the point likely stands on (where the agent last was):
    // the placement is the same with or without it.
    int Add(const Vector3& position, const CrowdAgentConfig& config, std::string* why,
            dtPolyRef hint = 0);
    // Agents it can hold at once.
    int Capacity() const;
    // The polygon the agent stands on.
    dtPolyRef Polygon(int id) const { return Agent(id).corridor.getFirstPoly(); }
    void Remove(int id);
    void Configure(int id, const CrowdAgentConfig& config);

    // Plans from the agent's position to the mesh point nearest `target` (returned in
    // `destination`). Invalid when no mesh point is near the target; the old path stays then.
    // A point a short way from the end of the current path, or from the agent, is reached by
    // moving the corridor over the mesh surface; only where that walk cannot get there is
    // the mesh searched afresh.
    NavMeshPathStatus Plan(int id, const Vector3& target, Vector3& destination);
    // Full path searches this agent has run since it was added.
    int searches(int id) const { return slots_[Index(id)].searches; }
    void ClearPath(int id);
    bool hasPath(int id) const { return slots_[Index(id)].hasPath; }
    NavMeshPathStatus pathStatus(int id) const;

    // Walks the agent over the mesh to the point nearest `position`, keeping its path; jumps
    // there (and re-plans) when the walk is blocked. False when no mesh point is near.
    bool MoveTo(int id, const Vector3& position);
    // Puts the agent on the mesh point nearest `position`, at rest and without a path.
    bool Teleport(int id, const Vector3& position);

    Vector3 Position(int id) const;
    Vector3 Velocity(int id) const;
    Vector3 DesiredVelocity(int id) const;
    void SetVelocity(int id, const Vector3& velocity);
    // Along the path, from the agent to its end; 0 without a path.
    float RemainingDistance(int id);

    void Step(float dt);

    // Closer than this to the end of its path, an agent steps onto it and has arrived.
    static constexpr float kArriveDistance = 0.05f;
    static constexpr int kCorridorPolygons = 200;
    // How far a new destination may lie from the path's end or the agent to be reached by
    // moving the corridor rather than searching (m).
    static constexpr float kShortWay = 2.0f;

private:
    struct Slot {
        bool used = false;
        CrowdAgentConfig config;
        bool paramsDirty = true;
        bool hasPath = false;
        bool arrived = false;
        bool truncated = false;
        NavMeshPathStatus status = NavMeshPathStatus::Invalid;
        dtPolyRef goalRef = 0;
        Vector3 goal;
        float remaining = 0.0f;
        bool remainingExact = true;
        // The path or position changed since `remaining` was measured.
        bool remainingStale = false;
        // `remaining` is only a floor under the length, enough for what was asked of it so
        // far: braking measures the length when the floor does not settle its speed.
        bool remainingFloor = false;
        // The point of the path's last polygon nearest its target, as the floor last found
        // it, with the polygon and target it was found for.
        bool floorEndKnown = false;
        bool floorEndFound = false;
        dtPolyRef floorPoly = 0;
        float floorTarget[3] = {};
        float floorEnd[3] = {};
        int searches = 0;
    };

    explicit AgentCrowd(DetourMesh& mesh);
    static size_t Index(int id) { return static_cast<size_t>(id); }
    dtCrowdAgent& Agent(int id) { return *crowd_->getEditableAgent(id); }
    const dtCrowdAgent& Agent(int id) const;
    dtCrowdAgentParams ParamsFor(const CrowdAgentConfig& config, float maxSpeed, bool avoid) const;
    NavMeshPathStatus PlanTo(int id, dtPolyRef goalRef, const Vector3& goal);
    NavMeshPathStatus MoveCorridor(int id, dtPolyRef goalRef, const Vector3& goal);
    void Relocate(int id, dtPolyRef ref, const Vector3& at);
    void PrepareStep(int id);
    void FinishStep(int id);
    float ExactRemaining(int id);
    // Never above ExactRemaining, and cheaper: no walk along the path.
    float RemainingFloor(int id);
    // The speed from which the agent can still stop by its stopping distance, `remaining`
    // from the end.
    static float BrakingSpeed(const Slot& s, float remaining);
    // The floor is enough for braking: with it, as with any longer length, the agent keeps
    // its full speed.
    static bool BrakingDecided(const Slot& s, float floor);
    static void KeepFloor(Slot& s, float floor);
    void UpdateRemaining(int id);

    DetourMesh& mesh_;
    CrowdPtr crowd_;
    // Kept for one step: the asks between two steps, and the step's own.
    SharedMeshAnswers answers_;
    // The mesh point of the last target planned to, by its exact bits: the mesh, the box and
    // the filter's flags are the same for every plan.
    struct LastGoal {
        bool known = false;
        Vector3 target;
        dtPolyRef ref = 0;
        Vector3 goal;
    };
    LastGoal lastGoal_;
    std::vector<Slot> slots_;
    std::vector<dtPolyRef> path_;
    std::vector<float> corners_;
};

}  // namespace engine::nav_detail
