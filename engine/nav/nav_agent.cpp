/*
 * Holds an agent's settings and destination and mirrors them into an entry of the navigation
 * system's crowd, which does the steering. crowdId_ names that entry and is -1 while the agent is
 * off the mesh; settings and destination outlast it, and Attach sends them again. Around a step,
 * BeforeStep carries outside moves of the object into the crowd and AfterStep brings the simulated
 * position and heading back. writtenStamp_ links the two: it marks the transform's last state the
 * agent knows of, so its own writes are not taken for someone else's.
 */
#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/nav/agent_crowd.h"
#include "engine/nav/navigation.h"
#include "engine/nav/turn_within.h"

namespace engine {
namespace {

// lastPolygon_ is a plain uint32_t in the header; with Detour built for 64-bit references it would
// lose bits.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon references are kept as 32 bits");

// The setters raise smaller values to these limits, while VisitFields rejects them.
constexpr float kMinRadius = 0.01f;
constexpr float kMinHeight = 0.01f;

// NaN and both infinities become 0 as well, so an infinite speed means standing still, not
// unlimited.
float NonNegative(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

float AtLeast(float v, float least) {
    return std::isfinite(v) && v > least ? v : least;
}

// Indexed by the enum's value and searched to get back to it, so the order must match
// ObstacleAvoidanceType.
constexpr const char* kAvoidanceNames[] = {"None", "Low", "Medium", "Good", "High"};

}  // namespace

void NavAgent::SetSpeed(float v) {
    speed_ = NonNegative(v);
    Configure();
}
// Needs no Configure: the turning is done here, in AfterStep, and the crowd is not told of it.
void NavAgent::SetAngularSpeed(float v) {
    angularSpeed_ = NonNegative(v);
}
void NavAgent::SetAcceleration(float v) {
    acceleration_ = NonNegative(v);
    Configure();
}
void NavAgent::SetRadius(float v) {
    radius_ = AtLeast(v, kMinRadius);
    Configure();
}
void NavAgent::SetHeight(float v) {
    height_ = AtLeast(v, kMinHeight);
    Configure();
}
void NavAgent::SetStoppingDistance(float v) {
    stoppingDistance_ = NonNegative(v);
    Configure();
}
void NavAgent::SetAutoBraking(bool v) {
    autoBraking_ = v;
    Configure();
}
void NavAgent::SetObstacleAvoidanceType(ObstacleAvoidanceType type) {
    avoidance_ = type;
    Configure();
}
void NavAgent::SetAvoidancePriority(int priority) {
    avoidancePriority_ = std::clamp(priority, 0, 99);
}
void NavAgent::SetIsStopped(bool stopped) {
    stopped_ = stopped;
    Configure();
}

// Only the change from off to on moves the object; setting true again does nothing.
void NavAgent::SetUpdatePosition(bool value) {
    const bool turnedOn = value && !updatePosition_;
    updatePosition_ = value;
    if (turnedOn && crowdId_ >= 0) WritePosition();
}

// Sends the whole set each time, so a new crowd setting has to be added here too. Off the mesh it
// does nothing, and Attach calls it once there is an entry.
void NavAgent::Configure() {
    if (crowdId_ < 0) return;
    nav_detail::CrowdAgentConfig c;
    c.radius = radius_;
    c.height = height_;
    c.speed = speed_;
    c.acceleration = acceleration_;
    c.stoppingDistance = stoppingDistance_;
    c.autoBraking = autoBraking_;
    c.stopped = stopped_;
    c.avoidance = avoidance_;
    navigation_->crowd()->Configure(crowdId_, c);
}

// navigation_ is set before registering because Attach works through it.
void NavAgent::OnEnable() {
    navigation_ = &gameObject().engine().System<Navigation>();
    navigation_->Register(*this);
}

void NavAgent::OnDisable() {
    if (navigation_) navigation_->Unregister(*this);
}

// Does nothing without a crowd or when already placed, so it can be called again freely.
void NavAgent::Attach() {
    nav_detail::AgentCrowd* crowd = navigation_ ? navigation_->crowd() : nullptr;
    if (!crowd || crowdId_ >= 0) return;
    std::string why;
    const int id =
        crowd->Add(transform().position(), nav_detail::CrowdAgentConfig{}, &why, lastPolygon_);
    // Tested before the general failure, so that a full crowd is not reported as an agent off the
    // mesh.
    if (id == nav_detail::AgentCrowd::kFull) {
        navigation_->ReportCrowdFull(name());
        return;
    }
    if (id < 0) {
        Log::Warning("Navigation agent '" + name() + "' is off the mesh: " + why);
        return;
    }
    // The id must be stored before Configure and WritePosition, which both use it; Configure then
    // replaces the default settings the entry was added with.
    crowdId_ = id;
    // Lets the next spell off the mesh warn again.
    refused_ = false;
    Configure();
    if (updatePosition_) WritePosition();
    if (!wantsPath_) {
        destination_ = crowd->Position(id);
    } else if (Vector3 d; crowd->Plan(id, target_, d) != NavMeshPathStatus::Invalid) {
        // Planned from target_, the point as asked, since its nearest mesh point may differ on a
        // new mesh. When no plan is found the old destination_ and the wish for a path stay, and
        // the next Attach tries again.
        destination_ = d;
    }
}

// The crowd may already be gone; the id is dropped all the same. The polygon has to be read before
// Remove gives up the entry.
void NavAgent::Detach() {
    if (crowdId_ >= 0 && navigation_ && navigation_->crowd()) {
        // An agent switched off and on again in one frame is put back where it stood.
        lastPolygon_ = navigation_->crowd()->Polygon(crowdId_);
        navigation_->crowd()->Remove(crowdId_);
    }
    crowdId_ = -1;
}

// One flag serves all commands: after a refused Warp, a refused SetDestination is silent until the
// agent is placed.
void NavAgent::Refuse(const char* what) const {
    if (refused_) return;
    refused_ = true;
    Log::Warning("Navigation agent '" + name() + "': " + what + " ignored, the agent is " +
                 (isActiveAndEnabled() ? "not on the navigation mesh" : "disabled"));
}

bool NavAgent::SetDestination(const Vector3& target) {
    if (crowdId_ < 0) {
        Refuse("SetDestination");
        return false;
    }
    Vector3 onMesh;
    if (navigation_->crowd()->Plan(crowdId_, target, onMesh) == NavMeshPathStatus::Invalid)
        return false;
    // Stored only after the plan succeeded, so a refused target leaves the earlier destination
    // standing.
    wantsPath_ = true;
    target_ = target;
    destination_ = onMesh;
    return true;
}

Vector3 NavAgent::destination() const {
    return crowdId_ >= 0 || wantsPath_ ? destination_ : transform().position();
}

// Works off the mesh too, where it keeps the next Attach from planning to the old target.
void NavAgent::ResetPath() {
    wantsPath_ = false;
    if (crowdId_ >= 0) navigation_->crowd()->ClearPath(crowdId_);
}

// Like the getters below, checks crowdId_ first, because -1 names no entry; off the mesh they give
// a fixed answer or, for nextPosition, the object's own place.
bool NavAgent::hasPath() const {
    return crowdId_ >= 0 && navigation_->crowd()->hasPath(crowdId_);
}

int NavAgent::pathSearches() const {
    return crowdId_ >= 0 ? navigation_->crowd()->searches(crowdId_) : 0;
}

NavMeshPathStatus NavAgent::pathStatus() const {
    return crowdId_ >= 0 ? navigation_->crowd()->pathStatus(crowdId_) : NavMeshPathStatus::Invalid;
}

float NavAgent::remainingDistance() const {
    return crowdId_ >= 0 ? navigation_->crowd()->RemainingDistance(crowdId_) : 0.0f;
}

Vector3 NavAgent::velocity() const {
    return crowdId_ >= 0 ? navigation_->crowd()->Velocity(crowdId_) : Vector3::zero();
}

void NavAgent::SetVelocity(const Vector3& v) {
    if (crowdId_ >= 0 && IsFinite(v)) navigation_->crowd()->SetVelocity(crowdId_, v);
}

Vector3 NavAgent::desiredVelocity() const {
    return crowdId_ >= 0 ? navigation_->crowd()->DesiredVelocity(crowdId_) : Vector3::zero();
}

Vector3 NavAgent::nextPosition() const {
    return crowdId_ >= 0 ? navigation_->crowd()->Position(crowdId_) : transform().position();
}

// The object follows at once, without waiting for the next step, and stays put when the crowd
// refuses the move.
void NavAgent::SetNextPosition(const Vector3& position) {
    if (crowdId_ < 0 || !navigation_->crowd()->MoveTo(crowdId_, position)) return;
    if (updatePosition_) WritePosition();
}

bool NavAgent::Warp(const Vector3& position) {
    if (!isActiveAndEnabled() || !navigation_) {
        Refuse("Warp");
        return false;
    }
    if (crowdId_ >= 0) {
        if (!navigation_->crowd()->Teleport(crowdId_, position)) return false;
        wantsPath_ = false;
        destination_ = navigation_->crowd()->Position(crowdId_);
        // Written whatever updatePosition says: a warp moves the object as well.
        WritePosition();
        return true;
    }
    // Off the mesh: try to be placed at the new point instead, leaving the object as it was
    // when that fails too.
    Transform& t = transform();
    const Vector3 old = t.position();
    // Cleared before Attach, which would otherwise plan to the old target from the new place.
    wantsPath_ = false;
    t.SetPosition(position);
    Attach();
    if (crowdId_ < 0) t.SetPosition(old);
    return crowdId_ >= 0;
}

// Needs a valid crowdId_. The stamp is read after the write, so that BeforeStep does not see this
// as an outside move.
void NavAgent::WritePosition() {
    transform().SetPosition(navigation_->crowd()->Position(crowdId_));
    writtenStamp_ = transform().changeStamp();
}

void NavAgent::BeforeStep() {
    if (crowdId_ < 0 || !updatePosition_) return;
    Transform& t = transform();
    if (t.changeStamp() == writtenStamp_) return;
    const Vector3 p = t.position();
    // A new stamp alone does not prove a move; differences within 1e-4 are not worth walking the
    // agent for.
    if (!Vector3::Approximately(p, navigation_->crowd()->Position(crowdId_), 1e-4f))
        navigation_->crowd()->MoveTo(crowdId_, p);
    // Taken even if MoveTo refused, so one outside change is tried once and not at every step.
    writtenStamp_ = t.changeStamp();
}

void NavAgent::AfterStep(float dt) {
    if (crowdId_ < 0) return;
    nav_detail::AgentCrowd& crowd = *navigation_->crowd();
    Transform& t = transform();
    if (updatePosition_) t.SetPosition(crowd.Position(crowdId_));
    if (updateRotation_) {
        Vector3 heading = crowd.Velocity(crowdId_);
        // Without the vertical part the object stays upright on slopes.
        heading.y = 0.0f;
        // The square of 0.001 m/s; below that the direction means too little to turn to.
        if (heading.sqrMagnitude() > 1e-6f) {
            const Quaternion from = t.rotation();
            const Quaternion look = Quaternion::LookRotation(heading);
            // Degrees for this step: 120 per second over 0.02 s allows 2.4.
            const float turn = angularSpeed_ * dt;
            t.SetRotation(nav_detail::TurnSurelyWithin(from, look, turn)
                              ? look
                              : Quaternion::RotateTowards(from, look, turn));
        }
    }
    // Read after both writes, since either may change the stamp.
    writtenStamp_ = t.changeStamp();
}

void NavAgent::VisitFields(FieldVisitor& v) {
    // Through a JSON value, so that a name nobody knows gets an error of its own.
    Json avoidance = kAvoidanceNames[static_cast<int>(avoidance_)];
    v("speed", speed_);
    v("angularSpeed", angularSpeed_);
    v("acceleration", acceleration_);
    v("radius", radius_);
    v("height", height_);
    v("stoppingDistance", stoppingDistance_);
    v("autoBraking", autoBraking_);
    v("obstacleAvoidanceType", avoidance);
    v("avoidancePriority", avoidancePriority_);
    v("updatePosition", updatePosition_);
    v("updateRotation", updateRotation_);
    // Writing ends here; the checks below concern values just read.
    if (!v.reading()) return;
    // Data gets an error where code calling the setters gets a clamp: a negative radius in
    // a file is a typo worth hearing about.
    auto require = [](bool ok, const char* field, const char* rule) {
        if (!ok) throw FieldError(std::string("field '") + field + "': " + rule);
    };
    // A value that is not a string matches no name and ends in the same error as an unknown one.
    const std::string name = avoidance.is_string() ? avoidance.get<std::string>() : "";
    const auto* found = std::find(std::begin(kAvoidanceNames), std::end(kAvoidanceNames), name);
    require(found != std::end(kAvoidanceNames), "obstacleAvoidanceType",
            "expected None, Low, Medium, Good or High");
    // The place in the table is the enum's value: "Medium" is at 2.
    avoidance_ = static_cast<ObstacleAvoidanceType>(found - std::begin(kAvoidanceNames));
    require(std::isfinite(speed_) && speed_ >= 0.0f, "speed", "must not be negative");
    require(std::isfinite(angularSpeed_) && angularSpeed_ >= 0.0f, "angularSpeed",
            "must not be negative");
    require(std::isfinite(acceleration_) && acceleration_ >= 0.0f, "acceleration",
            "must not be negative");
    require(std::isfinite(radius_) && radius_ >= kMinRadius, "radius", "must be above 0");
    require(std::isfinite(height_) && height_ >= kMinHeight, "height", "must be above 0");
    require(std::isfinite(stoppingDistance_) && stoppingDistance_ >= 0.0f, "stoppingDistance",
            "must not be negative");
    require(avoidancePriority_ >= 0 && avoidancePriority_ <= 99, "avoidancePriority",
            "must be in [0, 99]");
    // Passes the loaded values on to an agent already on the mesh.
    Configure();
}

ENGINE_COMPONENT(NavAgent);

}  // namespace engine
