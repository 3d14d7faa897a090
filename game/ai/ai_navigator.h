#pragma once
// The path-finding agent of one NPC as its brain steers it: an agent on a scene object of
// its own, which the NPC's movement follows. NavAgentNavigator is the real one; tests give a
// stand-in through AIBrainHost::MakeNavigator.

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace tharnvale {

class AINavigator {
public:
    virtual ~AINavigator() = default;

    // The object is active and the agent enabled.
    virtual bool ActiveAndEnabled() const = 0;
    // Activates the object and enables the agent where either is off.
    virtual void Activate() = 0;
    // Deactivates the object (the agent goes with it).
    virtual void Deactivate() = 0;
    virtual void DisableAgent() = 0;
    virtual bool IsStopped() const = 0;
    virtual void SetIsStopped(bool stopped) = 0;
    virtual void SetDestination(const engine::Vector3& target) = 0;
    // Never below 0: the agent waits, it does not walk back.
    virtual void SetSpeed(float speed) = 0;
    virtual void SetAngularSpeed(float degreesPerSecond) = 0;
    virtual engine::Vector3 NextPosition() const = 0;
    virtual void SetNextPosition(const engine::Vector3& position) = 0;
    // Moves the object itself (and the agent with it).
    virtual void PlaceObject(const engine::Vector3& position) = 0;
    virtual void SetRotation(const engine::Quaternion& rotation) = 0;
    // The agent's heading.
    virtual engine::Vector3 Forward() const = 0;
    // Along the agent's path to its end; negative when no path is known.
    virtual float RemainingDistance() const { return -1.0f; }
    // The object the NPC's movement follows; null once destroyed.
    virtual engine::Transform* Object() = 0;
    // Destroys the object at once; later calls do nothing.
    virtual void Destroy() = 0;
};

// Agent settings every NPC gets.
struct AINavigatorSettings {
    static constexpr float kAngularSpeed = 360;
    static constexpr float kRadius = 0.6f;
    static constexpr int kMinPriority = 1;
    static constexpr int kMaxPriority = 98;
    std::string name;
    engine::Vector3 position;
    engine::Quaternion rotation;
    int avoidancePriority = 50;
};

// The real agent: a NavAgent on a new scene object.
std::unique_ptr<AINavigator> MakeNavAgentNavigator(const AINavigatorSettings& settings);

}  // namespace tharnvale
