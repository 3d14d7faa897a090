#pragma once
// An agent that finds its way over the navigation mesh and moves its object there.
//
// Enabling puts the agent on the mesh point nearest its object; with no mesh point near, it
// stays off the mesh and commands are refused (SetDestination false, one warning until it
// is placed). Disabling takes it off; its destination and stopped flag are kept, and it
// heads for that destination again when enabled. A new mesh puts every agent on it again.
//
// Paths are planned at once: pathPending is always false and hasPath, pathStatus and
// remainingDistance are known as soon as SetDestination returns. Game code may set a moving
// target's position every frame: a destination a short way from the path's end or from
// the agent moves the path over the mesh instead of searching it again (pathSearches counts
// the searches). An agent brakes so as to
// stop within stoppingDistance of the end of its path (autoBraking), steps onto the end
// when it is closer than 5 cm, and then has arrived: velocity zero, remainingDistance at
// most stoppingDistance, the path kept until ResetPath or a new destination. Without
// autoBraking it runs at full speed until it arrives. An arrived agent pushed more than
// 25 cm away walks back.
//
// Each physics step the object takes the agent's position (updatePosition) and turns
// toward its horizontal velocity by at most angularSpeed degrees per second
// (updateRotation); standing still leaves the rotation alone. Moving the object from other
// code while updatePosition is on walks the agent to it, as setting nextPosition does; with
// updatePosition off the agent keeps its own simulated position.
//
// avoidancePriority is kept for game code; the crowd does not rank agents by it.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_types.h"

namespace engine {

class Navigation;

class NavAgent : public Component {
public:
    float speed() const { return speed_; }
    // Negative and non-finite speeds become 0: the agent waits, it never walks backwards.
    void SetSpeed(float speed);
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool value);
    ObstacleAvoidanceType obstacleAvoidanceType() const { return avoidance_; }
    void SetObstacleAvoidanceType(ObstacleAvoidanceType type);
    int avoidancePriority() const { return avoidancePriority_; }
    void SetAvoidancePriority(int priority);  // clamped to [0, 99]
    bool updatePosition() const { return updatePosition_; }
    // Turning it back on moves the object to nextPosition at once.
    void SetUpdatePosition(bool value);
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool value) { updateRotation_ = value; }

    // Plans a path to the mesh point nearest `target` (looked for up to an agent height
    // above or below it). A target beyond reach gives a partial path to the reachable point
    // nearest it, and true. False, with the old path kept, when the agent is disabled or off
    // the mesh or no mesh point is near the target.
    bool SetDestination(const Vector3& target);
    // The mesh point of the last destination set; the agent's position before any.
    Vector3 destination() const;
    bool isStopped() const { return stopped_; }
    // A stopped agent stands (velocity zero) and keeps its path; resuming follows it on.
    void SetIsStopped(bool stopped);
    void ResetPath();

    bool hasPath() const;
    bool pathPending() const { return false; }
    // Full path searches since the agent was last put on the mesh.
    int pathSearches() const;
    NavMeshPathStatus pathStatus() const;
    // Along the path to its end; 0 without a path.
    float remainingDistance() const;

    Vector3 velocity() const;
    // Takes effect from the next step, where acceleration then steers it as usual.
    void SetVelocity(const Vector3& velocity);
    // What the agent is steering for this step, after avoiding others.
    Vector3 desiredVelocity() const;

    // The simulated position; the object's position while off the mesh.
    Vector3 nextPosition() const;
    // Walks the simulated position over the mesh to the point nearest `position`, keeping
    // the path (or jumps there and re-plans when walls are in the way); the object follows
    // when updatePosition is on. Ignored while the agent is off the mesh.
    void SetNextPosition(const Vector3& position);
    // Puts the agent and its object on the mesh point nearest `position`, at rest and
    // without a path. False, with nothing moved, when the agent is disabled or no mesh
    // point is near.
    bool Warp(const Vector3& position);
    bool isOnNavMesh() const { return crowdId_ >= 0; }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Navigation;
    // The navigation system puts agents on its mesh, moves them and takes them off.
    void Attach();
    void Detach();
    void BeforeStep();
    void AfterStep(float dt);
    void Configure();
    void WritePosition();
    void Refuse(const char* what) const;

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    ObstacleAvoidanceType avoidance_ = ObstacleAvoidanceType::High;
    int avoidancePriority_ = 50;
    bool updatePosition_ = true;
    bool updateRotation_ = true;

    bool stopped_ = false;
    bool wantsPath_ = false;            // a destination was set and not reset
    Vector3 target_;                    // as asked, re-planned to when the agent is placed again
    Vector3 destination_;               // its point on the mesh
    Navigation* navigation_ = nullptr;  // the engine's system, alive as long as this is enabled
    int crowdId_ = -1;
    // The polygon it stood on when last taken off the mesh: where to look first when put
    // back (a hint only: the placement does not depend on it).
    uint32_t lastPolygon_ = 0;
    uint64_t writtenStamp_ = 0;
    mutable bool refused_ = false;
};

using NavMeshAgent = NavAgent;

}  // namespace engine
