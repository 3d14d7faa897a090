#include "engine/nav/agent_crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourPathQueue.h>
#include <DetourStatus.h>

#include "engine/nav/corridor_start.h"
#include "engine/nav/detour_mesh.h"

namespace engine::nav_detail {
namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "targets are compared by their bits");

// Sizes the crowd's proximity grid; larger agents still work, only less efficiently.
constexpr float kCrowdAgentRadius = 2.0f;
// An agent that has arrived sets off again only when pushed this much further away.
constexpr float kResumeDistance = 0.25f;
// Remaining path shorter than this is re-planned when the path was cut into pieces.
constexpr int kReplanPolygons = 32;
// The most Detour's end-of-path slowing is undone by (a speed factor): beyond it the crowd
// would sample velocities far above the agent's own speed.
constexpr float kMaxSlowingUndone = 8.0f;
// Detour slows an agent within this many radii of its path's end (its own slowing radius).
constexpr float kEndSlowingRadii = 2.0f;
// Below this distance to the end (m) the slowing factor is taken as at this distance, so
// an agent standing on its end point never divides by zero.
constexpr float kMinEndDistance = 1e-4f;
// A corridor moved this close to the asked point (squared, m^2: 1 cm) counts as there.
constexpr float kSamePointDistanceSq = 1e-4f;
// Braking distance is computed with at least this deceleration (m/s^2), so an agent whose
// acceleration is set to 0 still gets a finite braking distance.
constexpr float kMinBrakingAcceleration = 0.01f;
// Slack (m) on the rough remaining length before the exact one is computed: only agents
// that may be about to brake pay for the exact walk of their path.
constexpr float kRoughRemainingSlack = 1.0f;
// The floor under the exact remaining length is kept this much short of the straight
// distance it is taken from (relative, and m), so that the rounding of the exact sum over a
// path's corners can never take it below the floor.
constexpr float kFloorRelativeSlack = 1e-4f;
constexpr float kFloorSlack = 1e-4f;
// How far around itself (in radii) an agent looks for neighbours and optimises its path;
// Detour's recommended multiples.
constexpr float kCollisionQueryRadii = 12.0f;
constexpr float kPathOptimizationRadii = 30.0f;
// Weight of the agent's current velocity against the desired one when sampling
// avoidance velocities (Detour's default).
constexpr float kAvoidanceVelocityBias = 0.5f;

float Distance(const float* a, const float* b) {
    return std::sqrt(dtVdistSqr(a, b));
}

float Distance2D(const float* a, const float* b) {
    return std::sqrt(dtVdist2DSqr(a, b));
}

void Zero(float* v) {
    v[0] = v[1] = v[2] = 0.0f;
}

}  // namespace

int AgentCrowd::Capacity() const {
    return static_cast<int>(slots_.size());
}

std::unique_ptr<AgentCrowd> AgentCrowd::Create(DetourMesh& mesh, int maxAgents,
                                               std::string* error) {
    std::unique_ptr<AgentCrowd> self(new AgentCrowd(mesh));
    self->crowd_.reset(dtAllocCrowd());
    if (!self->crowd_ || !self->crowd_->init(maxAgents, kCrowdAgentRadius, &mesh.mesh())) {
        if (error)
            *error = "the crowd of " + std::to_string(maxAgents) + " agents cannot be set up";
        return nullptr;
    }
    // One set of sampling settings per avoidance level above None, coarse to fine.
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams params = *self->crowd_->getObstacleAvoidanceParams(0);
        params.velBias = kAvoidanceVelocityBias;
        params.adaptiveDivs = levels[i][0];
        params.adaptiveRings = levels[i][1];
        params.adaptiveDepth = levels[i][2];
        self->crowd_->setObstacleAvoidanceParams(i, &params);
    }
    self->slots_.resize(static_cast<size_t>(maxAgents));
    self->path_.resize(DetourMesh::kMaxPathPolygons);
    self->corners_.resize(DetourMesh::kMaxCorners * 3);
    return self;
}

AgentCrowd::AgentCrowd(DetourMesh& mesh) : mesh_(mesh), answers_(mesh.query()) {}

AgentCrowd::~AgentCrowd() = default;

const dtCrowdAgent& AgentCrowd::Agent(int id) const {
    // dtCrowd offers no const access to one agent; reading through it changes nothing.
    return *const_cast<dtCrowd&>(*crowd_).getEditableAgent(id);
}

dtCrowdAgentParams AgentCrowd::ParamsFor(const CrowdAgentConfig& c, float maxSpeed,
                                         bool avoid) const {
    dtCrowdAgentParams p{};
    p.radius = c.radius;
    p.height = c.height;
    p.maxAcceleration = c.acceleration;
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = c.radius * kCollisionQueryRadii;
    p.pathOptimizationRange = c.radius * kPathOptimizationRadii;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (avoid && c.avoidance != ObstacleAvoidanceType::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(c.avoidance) - 1);
    }
    p.separationWeight = 2.0f;
    p.queryFilterType = 0;
    return p;
}

int AgentCrowd::Add(const Vector3& position, const CrowdAgentConfig& config, std::string* why,
                    dtPolyRef hint) {
    Vector3 onMesh;
    const dtPolyRef ref = mesh_.Nearest(position, mesh_.projectionExtents(),
                                        mesh_.Filter(kAllNavAreas), onMesh, hint);
    if (!ref) {
        if (why) *why = "no navigation mesh is near";
        return -1;
    }
    const dtCrowdAgentParams params = ParamsFor(config, 0.0f, true);
    const float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    const int id = crowd_->addAgent(p, &params);
    if (id < 0) {
        if (why) *why = "all " + std::to_string(slots_.size()) + " agent places are taken";
        return kFull;
    }
    slots_[Index(id)] = Slot{};
    slots_[Index(id)].used = true;
    slots_[Index(id)].config = config;
    return id;
}

void AgentCrowd::Remove(int id) {
    crowd_->removeAgent(id);
    slots_[Index(id)] = Slot{};
}

void AgentCrowd::Configure(int id, const CrowdAgentConfig& config) {
    Slot& s = slots_[Index(id)];
    if (s.config == config) return;
    s.config = config;
    s.paramsDirty = true;
}

NavMeshPathStatus AgentCrowd::pathStatus(int id) const {
    const Slot& s = slots_[Index(id)];
    return s.hasPath ? s.status : NavMeshPathStatus::Invalid;
}

NavMeshPathStatus AgentCrowd::Plan(int id, const Vector3& target, Vector3& destination) {
    const dtCrowdAgent& ag = Agent(id);
    if (!ag.active || ag.state == DT_CROWDAGENT_STATE_INVALID) return NavMeshPathStatus::Invalid;
    // Pursuers of one target ask for its mesh point one after another.
    if (!lastGoal_.known || std::memcmp(&lastGoal_.target, &target, sizeof target) != 0) {
        lastGoal_.known = true;
        lastGoal_.target = target;
        lastGoal_.ref = mesh_.Nearest(target, mesh_.projectionExtents(), mesh_.Filter(kAllNavAreas),
                                      lastGoal_.goal);
    }
    if (!lastGoal_.ref) return NavMeshPathStatus::Invalid;
    const dtPolyRef goalRef = lastGoal_.ref;
    const Vector3 goal = lastGoal_.goal;
    NavMeshPathStatus status = MoveCorridor(id, goalRef, goal);
    if (status == NavMeshPathStatus::Invalid) status = PlanTo(id, goalRef, goal);
    if (status != NavMeshPathStatus::Invalid) {
        destination = goal;
    } else if (const Slot& s = slots_[Index(id)]; s.hasPath) {
        // A corridor walk that fell short may have moved the old path: it is planned again.
        PlanTo(id, s.goalRef, s.goal);
    }
    return status;
}

NavMeshPathStatus AgentCrowd::MoveCorridor(int id, dtPolyRef goalRef, const Vector3& goal) {
    dtCrowdAgent& ag = Agent(id);
    Slot& s = slots_[Index(id)];
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || !ag.corridor.getFirstPoly())
        return NavMeshPathStatus::Invalid;
    const float to[3] = {goal.x, goal.y, goal.z};
    const float oldGoal[3] = {s.goal.x, s.goal.y, s.goal.z};
    constexpr float kShortWaySq = kShortWay * kShortWay;
    // A partial or cut path does not end at its goal, so moving its end says nothing of
    // whether the new point is reachable.
    const bool fromEnd = s.hasPath && !s.truncated && s.status == NavMeshPathStatus::Complete &&
                         dtVdistSqr(oldGoal, to) <= kShortWaySq;
    const bool fromAgent = !fromEnd && dtVdistSqr(ag.npos, to) <= kShortWaySq;
    if (!fromEnd && !fromAgent) return NavMeshPathStatus::Invalid;
    dtPathCorridor& corridor = ag.corridor;
    if (fromAgent) corridor.reset(corridor.getFirstPoly(), ag.npos);
    const dtQueryFilter& filter = mesh_.Filter(kAllNavAreas);
    // The walk along the surface stops at walls and keeps to one floor: where it falls
    // short of the point, a search decides (and overwrites this corridor).
    if (!MoveCorridorTarget(corridor, to, filter, mesh_.query(), answers_, kCorridorPolygons,
                            path_.data()) ||
        dtVdist2DSqr(corridor.getTarget(), to) > kSamePointDistanceSq ||
        std::fabs(corridor.getTarget()[1] - to[1]) > ag.params.height * 0.5f)
        return NavMeshPathStatus::Invalid;
    ag.partial = false;
    ag.targetRef = corridor.getLastPoly();
    dtVcopy(ag.targetPos, corridor.getTarget());
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
    s.hasPath = true;
    s.arrived = false;
    s.truncated = false;
    s.status = NavMeshPathStatus::Complete;
    s.goalRef = goalRef;
    s.goal = goal;
    // Measured when next needed: a chase sets its destination every frame.
    s.remainingStale = true;
    return s.status;
}

NavMeshPathStatus AgentCrowd::PlanTo(int id, dtPolyRef goalRef, const Vector3& goal) {
    dtCrowdAgent& ag = Agent(id);
    ++slots_[Index(id)].searches;
    const dtQueryFilter& filter = mesh_.Filter(kAllNavAreas);
    const float to[3] = {goal.x, goal.y, goal.z};
    int count = 0;
    const dtStatus found =
        mesh_.query().findPath(ag.corridor.getFirstPoly(), goalRef, ag.npos, to, &filter,
                               path_.data(), &count, DetourMesh::kMaxPathPolygons);
    if (dtStatusFailed(found) || count == 0) return NavMeshPathStatus::Invalid;
    const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) ||
                         dtStatusDetail(found, DT_OUT_OF_NODES) ||
                         path_[static_cast<size_t>(count - 1)] != goalRef;
    const bool truncated = count > kCorridorPolygons;
    if (truncated) count = kCorridorPolygons;
    const dtPolyRef last = path_[static_cast<size_t>(count - 1)];
    float end[3] = {goal.x, goal.y, goal.z};
    if (last != goalRef) mesh_.query().closestPointOnPoly(last, to, end, nullptr);

    ag.corridor.setCorridor(end, path_.data(), count);
    ag.boundary.reset();
    ag.partial = partial;
    ag.targetRef = last;
    dtVcopy(ag.targetPos, end);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetReplanTime = 0.0f;
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;

    Slot& s = slots_[Index(id)];
    s.hasPath = true;
    s.arrived = false;
    s.truncated = truncated;
    s.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    s.goalRef = goalRef;
    s.goal = goal;
    s.remaining = ExactRemaining(id);
    s.remainingStale = false;
    s.remainingFloor = false;
    return s.status;
}

void AgentCrowd::ClearPath(int id) {
    dtCrowdAgent& ag = Agent(id);
    crowd_->resetMoveTarget(id);
    if (ag.corridor.getFirstPoly()) ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    ag.ncorners = 0;
    Slot& s = slots_[Index(id)];
    s.hasPath = false;
    s.arrived = false;
    s.truncated = false;
    s.status = NavMeshPathStatus::Invalid;
    s.remaining = 0.0f;
    s.remainingExact = true;
    s.remainingStale = false;
    s.remainingFloor = false;
}

void AgentCrowd::Relocate(int id, dtPolyRef ref, const Vector3& at) {
    dtCrowdAgent& ag = Agent(id);
    const float p[3] = {at.x, at.y, at.z};
    ag.corridor.reset(ref, p);
    dtVcopy(ag.npos, p);
    ag.boundary.reset();
    ag.topologyOptTime = 0.0f;
    ag.nneis = 0;
    ag.ncorners = 0;
    ag.state = DT_CROWDAGENT_STATE_WALKING;
}

bool AgentCrowd::MoveTo(int id, const Vector3& position) {
    dtCrowdAgent& ag = Agent(id);
    const dtQueryFilter& filter = mesh_.Filter(kAllNavAreas);
    Vector3 onMesh;
    // A body nearly always stands on the polygon its agent's corridor starts on.
    const dtPolyRef ref = mesh_.Nearest(position, mesh_.projectionExtents(), filter, onMesh,
                                        ag.corridor.getFirstPoly());
    if (!ref) return false;
    const float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    Slot& s = slots_[Index(id)];
    // A walk keeps the path; when walls are in the way (or the jump is long) the agent is
    // put down at the point instead and its path planned again from there.
    if (ag.state == DT_CROWDAGENT_STATE_WALKING &&
        (MoveCorridorStartWithin(ag.corridor, p, mesh_.query(), mesh_.lonePolygons(),
                                 path_.data()) ||
         ag.corridor.movePosition(p, &mesh_.query(), &filter)) &&
        dtVdist2DSqr(ag.corridor.getPos(), p) <= kSamePointDistanceSq) {
        dtVcopy(ag.npos, ag.corridor.getPos());
    } else {
        Relocate(id, ref, onMesh);
        if (s.hasPath) PlanTo(id, s.goalRef, s.goal);
    }
    if (s.hasPath) s.remainingStale = true;
    return true;
}

bool AgentCrowd::Teleport(int id, const Vector3& position) {
    Vector3 onMesh;
    const dtPolyRef ref =
        mesh_.Nearest(position, mesh_.projectionExtents(), mesh_.Filter(kAllNavAreas), onMesh);
    if (!ref) return false;
    Relocate(id, ref, onMesh);
    dtCrowdAgent& ag = Agent(id);
    Zero(ag.vel);
    Zero(ag.dvel);
    Zero(ag.nvel);
    ag.desiredSpeed = 0.0f;
    ClearPath(id);
    return true;
}

Vector3 AgentCrowd::Position(int id) const {
    return ToVector(Agent(id).npos);
}
Vector3 AgentCrowd::Velocity(int id) const {
    return ToVector(Agent(id).vel);
}
Vector3 AgentCrowd::DesiredVelocity(int id) const {
    return ToVector(Agent(id).nvel);
}
void AgentCrowd::SetVelocity(int id, const Vector3& v) {
    float* vel = Agent(id).vel;
    vel[0] = v.x;
    vel[1] = v.y;
    vel[2] = v.z;
}

float AgentCrowd::RemainingDistance(int id) {
    Slot& s = slots_[Index(id)];
    if (!s.hasPath) return 0.0f;
    if (!s.remainingExact || s.remainingStale) {
        s.remaining = ExactRemaining(id);
        s.remainingStale = false;
        s.remainingFloor = false;
    }
    return s.remaining;
}

float AgentCrowd::ExactRemaining(int id) {
    Slot& s = slots_[Index(id)];
    const dtPathCorridor& c = Agent(id).corridor;
    s.remainingExact = !s.truncated;
    if (c.getPathCount() == 0) return 0.0f;
    int count = 0;
    const dtStatus st = mesh_.query().findStraightPath(c.getPos(), c.getTarget(), c.getPath(),
                                                       c.getPathCount(), corners_.data(), nullptr,
                                                       nullptr, &count, DetourMesh::kMaxCorners);
    float sum = 0.0f;
    if (dtStatusFailed(st) || count == 0) {
        sum = Distance(c.getPos(), c.getTarget());
    } else {
        const float* at = c.getPos();
        for (int i = 0; i < count; ++i) {
            sum += Distance(at, &corners_[static_cast<size_t>(i) * 3]);
            at = &corners_[static_cast<size_t>(i) * 3];
        }
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            sum += Distance(at, c.getTarget());
            s.remainingExact = false;
        }
    }
    if (s.truncated) {
        const float goal[3] = {s.goal.x, s.goal.y, s.goal.z};
        sum += Distance(c.getTarget(), goal);
    }
    return sum;
}

float AgentCrowd::RemainingFloor(int id) {
    const dtPathCorridor& c = Agent(id).corridor;
    if (c.getPathCount() == 0) return 0.0f;
    // The straight path runs from the position to the point of the last polygon nearest the
    // target, or to the target itself when it has no room for all its corners (or fails),
    // and no way between two points is shorter than their distance over the ground.
    // That point only moves with the path's end, which a chase moves once a frame, while
    // the floor is asked for before and after every step.
    Slot& s = slots_[Index(id)];
    const float* target = c.getTarget();
    if (!s.floorEndKnown || s.floorPoly != c.getLastPoly() ||
        std::memcmp(s.floorTarget, target, sizeof(s.floorTarget)) != 0) {
        s.floorEndKnown = true;
        s.floorPoly = c.getLastPoly();
        std::memcpy(s.floorTarget, target, sizeof(s.floorTarget));
        s.floorEndFound = answers_.ClosestPointOnPolyBoundary(s.floorPoly, target, s.floorEnd);
    }
    float d = Distance2D(c.getPos(), target);
    if (s.floorEndFound) d = std::min(d, Distance2D(c.getPos(), s.floorEnd));
    return std::max(d * (1.0f - kFloorRelativeSlack) - kFloorSlack, 0.0f);
}

float AgentCrowd::BrakingSpeed(const Slot& s, float remaining) {
    const float left = std::max(remaining - s.config.stoppingDistance, 0.0f);
    return std::sqrt(2.0f * s.config.acceleration * left);
}

bool AgentCrowd::BrakingDecided(const Slot& s, float floor) {
    return BrakingSpeed(s, floor) >= s.config.speed;
}

void AgentCrowd::KeepFloor(Slot& s, float floor) {
    s.remaining = floor;
    s.remainingExact = false;
    s.remainingFloor = true;
}

void AgentCrowd::UpdateRemaining(int id) {
    Slot& s = slots_[Index(id)];
    s.remainingStale = false;
    s.remainingFloor = false;
    const dtCrowdAgent& ag = Agent(id);
    // The crowd's look-ahead corners give a cheap lower bound; the exact length is worth its
    // cost only near the end, where braking and arriving depend on it.
    if (ag.ncorners > 0 && !s.truncated) {
        float sum = Distance(ag.npos, ag.cornerVerts);
        for (int i = 1; i < ag.ncorners; ++i)
            sum += Distance(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
        const bool endSeen = ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END;
        const float speed = s.config.speed;
        const float brake =
            speed * speed / (2.0f * std::max(s.config.acceleration, kMinBrakingAcceleration));
        if (!endSeen &&
            sum > s.config.stoppingDistance + brake + kResumeDistance + kRoughRemainingSlack) {
            s.remaining = sum;
            s.remainingExact = false;
            return;
        }
    }
    // Far enough from the end that neither arriving nor setting off again can be at stake,
    // a floor under the length does; the next step measures it when its braking needs more.
    const float arriveWithin = std::max(s.config.stoppingDistance, kArriveDistance);
    const float floor = RemainingFloor(id);
    if (s.arrived ? floor > arriveWithin + kResumeDistance
                  : (s.truncated || floor > arriveWithin)) {
        KeepFloor(s, floor);
        return;
    }
    s.remaining = ExactRemaining(id);
}

void AgentCrowd::PrepareStep(int id) {
    Slot& s = slots_[Index(id)];
    dtCrowdAgent& ag = Agent(id);
    const bool holding = s.config.stopped || s.arrived;
    if (s.remainingStale || s.remainingFloor) {
        // Only braking reads the length here, and only while the agent could go slower than
        // its speed; a floor that leaves it at full speed gives the same step as the length.
        // Without braking nothing reads it before the step measures it again, and no length
        // is below 0.
        const bool braking = s.hasPath && !holding && s.config.speed > 0.0f && s.config.autoBraking;
        const float kept = s.remainingStale ? 0.0f : s.remaining;
        const float floor = braking && s.remainingStale ? RemainingFloor(id) : kept;
        if (braking && !BrakingDecided(s, floor)) {
            s.remaining = ExactRemaining(id);
            s.remainingFloor = false;
        } else {
            KeepFloor(s, floor);
        }
        s.remainingStale = false;
    }
    float limit = (!s.hasPath || holding) ? 0.0f : s.config.speed;
    if (limit > 0.0f && s.config.autoBraking) limit = std::min(limit, BrakingSpeed(s, s.remaining));
    // Near the end of its path, Detour slows an agent in proportion to the distance left,
    // and its avoidance keeps the agent a radius away from the mesh's edges, where partial
    // paths (and many others) end. The braking above is what should decide, and the end must
    // be reachable, so near it that slowing is undone (within reason: the crowd samples
    // velocities up to the raised speed) and edges are not avoided.
    float maxSpeed = limit;
    bool nearEnd = false;
    if (limit > 0.0f && ag.ncorners > 0 &&
        (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float slowRadius = kEndSlowingRadii * s.config.radius;
        const float d = std::sqrt(dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]));
        if (d < slowRadius) {
            nearEnd = true;
            maxSpeed =
                limit * std::min(kMaxSlowingUndone, slowRadius / std::max(d, kMinEndDistance));
        }
    }
    // An agent holding its place (stopped, or arrived) has no speed to share out: the crowd's
    // avoidance would sample velocities of length 0 round a desired velocity of 0, and its
    // separation is clamped to that speed, so both answer 0 and neither runs. It stays in
    // the crowd, so walkers still see it in their own avoidance and collisions push it.
    dtCrowdAgentParams params = ParamsFor(s.config, maxSpeed, !nearEnd && !holding);
    // The crowd shortcuts a corridor by casting a ray from its first polygon, and keeps
    // what the ray crossed only where the ray meets a later polygon of the corridor: a
    // corridor of one polygon never changes by it, so it is spared the ray. Nothing in the
    // step before the shortcut changes the corridor: the crowd's own re-planning never
    // starts (see Plan) and its topology pass leaves corridors under three polygons alone.
    if (ag.corridor.getPathCount() <= 1) params.updateFlags &= ~DT_CROWD_OPTIMIZE_VIS;
    if (s.paramsDirty || ag.params.maxSpeed != params.maxSpeed ||
        ag.params.updateFlags != params.updateFlags) {
        crowd_->updateAgentParameters(id, &params);
        s.paramsDirty = false;
    }
    if (holding) {
        Zero(ag.vel);
        Zero(ag.nvel);
        Zero(ag.dvel);
    }
}

void AgentCrowd::FinishStep(int id) {
    Slot& s = slots_[Index(id)];
    dtCrowdAgent& ag = Agent(id);
    if (!s.hasPath) return;
    // Avoidance may pick a velocity a little above the (raised) crowd speed near the end.
    const float fastest = s.config.speed;
    if (dtVlenSqr(ag.vel) > fastest * fastest) dtVscale(ag.vel, ag.vel, fastest / dtVlen(ag.vel));
    if (s.truncated && ag.corridor.getPathCount() < kReplanPolygons) PlanTo(id, s.goalRef, s.goal);
    UpdateRemaining(id);
    const float arriveWithin = std::max(s.config.stoppingDistance, kArriveDistance);
    if (!s.arrived && !s.truncated && s.remaining <= arriveWithin) {
        s.arrived = true;
        if (s.config.stoppingDistance < kArriveDistance) {
            const dtQueryFilter& filter = mesh_.Filter(kAllNavAreas);
            float end[3];
            dtVcopy(end, ag.corridor.getTarget());
            ag.corridor.movePosition(end, &mesh_.query(), &filter);
            dtVcopy(ag.npos, ag.corridor.getPos());
            s.remaining = ExactRemaining(id);
        }
    } else if (s.arrived && s.remaining > arriveWithin + kResumeDistance) {
        s.arrived = false;
    }
    if (s.arrived || s.config.stopped) {
        Zero(ag.vel);
        Zero(ag.nvel);
        Zero(ag.dvel);
    }
}

void AgentCrowd::Step(float dt) {
    if (!(dt > 0.0f)) return;
    answers_.Forget();
    const int n = static_cast<int>(slots_.size());
    for (int id = 0; id < n; ++id)
        if (slots_[Index(id)].used) PrepareStep(id);
    crowd_->update(dt, nullptr);
    for (int id = 0; id < n; ++id)
        if (slots_[Index(id)].used) FinishStep(id);
}

}  // namespace engine::nav_detail
