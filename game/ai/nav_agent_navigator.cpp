/*
 * Implements the navigator as a separate scene object that carries a NavAgent, apart from the
 * NPC's body. The object and the agent are held by two references, and each call after
 * construction checks the one it needs, doing nothing or returning a fallback when it is null.
 * Positions go two ways: PlaceObject writes the object's transform, SetNextPosition speaks to the
 * agent. Destroy ends the pair and may be called again.
 */
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_agent.h"
#include "game/ai/ai_navigator.h"

namespace tharnvale {
namespace {

class NavAgentNavigator final : public AINavigator {
public:
    // The transform is set before the agent is added, so the agent begins at the given place.
    // Movement speed is not set here.
    explicit NavAgentNavigator(const AINavigatorSettings& s) {
        engine::SceneObject& o = engine::Engine::Current().CreateObject(s.name);
        o.transform().SetPosition(s.position);
        o.transform().SetRotation(s.rotation);
        engine::NavAgent* agent = o.AddComponent<engine::NavAgent>();
        agent->SetAngularSpeed(AINavigatorSettings::kAngularSpeed);
        agent->SetRadius(AINavigatorSettings::kRadius);
        agent->SetObstacleAvoidanceType(engine::ObstacleAvoidanceType::Low);
        agent->SetAvoidancePriority(s.avoidancePriority);
        agent->SetUpdateRotation(true);
        object_ = &o;
        agent_ = agent;
    }
    ~NavAgentNavigator() override { Destroy(); }

    bool ActiveAndEnabled() const override {
        engine::NavAgent* a = agent_.get();
        return a && a->isActiveAndEnabled();
    }
    // Undoes both ways of switching off: Deactivate turns off the object, DisableAgent the
    // component. Each is touched only if it is off.
    void Activate() override {
        if (engine::SceneObject* o = object_.get(); o && !o->activeSelf()) o->SetActive(true);
        if (engine::NavAgent* a = agent_.get(); a && !a->enabled()) a->SetEnabled(true);
    }
    // The component's own enabled flag stays as it was, so reactivating the object is enough after
    // this.
    void Deactivate() override {
        if (engine::SceneObject* o = object_.get()) o->SetActive(false);
    }
    void DisableAgent() override {
        if (engine::NavAgent* a = agent_.get()) a->SetEnabled(false);
    }
    bool IsStopped() const override {
        engine::NavAgent* a = agent_.get();
        return a && a->isStopped();
    }
    void SetIsStopped(bool stopped) override {
        if (engine::NavAgent* a = agent_.get()) a->SetIsStopped(stopped);
    }
    // A destination given while the agent is inactive is dropped, not remembered, so call Activate
    // first.
    void SetDestination(const engine::Vector3& target) override {
        if (engine::NavAgent* a = agent_.get(); a && a->isActiveAndEnabled())
            a->SetDestination(target);
    }
    void SetSpeed(float speed) override {
        // A negative speed becomes 0, so -2 stands still.
        if (engine::NavAgent* a = agent_.get()) a->SetSpeed(std::max(speed, 0.0f));
    }
    void SetAngularSpeed(float degreesPerSecond) override {
        if (engine::NavAgent* a = agent_.get()) a->SetAngularSpeed(degreesPerSecond);
    }
    // Zero also stands for a lost agent, so it cannot be told from a real position at the origin.
    engine::Vector3 NextPosition() const override {
        engine::NavAgent* a = agent_.get();
        return a ? a->nextPosition() : engine::Vector3::zero();
    }
    void SetNextPosition(const engine::Vector3& position) override {
        if (engine::NavAgent* a = agent_.get()) a->SetNextPosition(position);
    }
    void PlaceObject(const engine::Vector3& position) override {
        if (engine::SceneObject* o = object_.get()) o->transform().SetPosition(position);
    }
    void SetRotation(const engine::Quaternion& rotation) override {
        if (engine::SceneObject* o = object_.get()) o->transform().SetRotation(rotation);
    }
    // The fallback is the world's forward and not a zero vector, so the caller still gets a
    // direction.
    engine::Vector3 Forward() const override {
        engine::SceneObject* o = object_.get();
        return o ? o->transform().forward() : engine::Vector3::forward();
    }
    // -1 means there is no agent or no path, which keeps it apart from 0, the end of a path. Test
    // for a negative value before comparing with a stopping distance.
    float RemainingDistance() const override {
        engine::NavAgent* a = agent_.get();
        return a && a->hasPath() ? a->remainingDistance() : -1.0f;
    }
    engine::Transform* Object() override {
        engine::SceneObject* o = object_.get();
        return o ? &o->transform() : nullptr;
    }
    void Destroy() override {
        engine::SceneObject* o = object_.get();
        // Both references are cleared before the object goes, so a second call, such as the
        // destructor's after an explicit Destroy, finds nothing to do.
        object_ = nullptr;
        agent_ = nullptr;
        if (!o) return;
        // The engine may already be gone when a navigator is destroyed late, hence the lookup that
        // can return null.
        if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->DestroyImmediate(o);
    }

private:
    engine::Ref<engine::SceneObject> object_;
    engine::Ref<engine::NavAgent> agent_;
};

}  // namespace

// The caller owns the result, and dropping it also destroys the scene object.
std::unique_ptr<AINavigator> MakeNavAgentNavigator(const AINavigatorSettings& settings) {
    return std::make_unique<NavAgentNavigator>(settings);
}

}  // namespace tharnvale
