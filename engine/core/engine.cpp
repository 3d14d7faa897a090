#include "engine/core/engine.h"

#include "build_paths.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace engine {

std::string BuiltInAssetsDir() {
    return THARNVALE_ASSETS_DIR;
}
namespace {
Engine* currentEngine = nullptr;
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      routines_(time_),
      scenes_(std::make_unique<Scenes>(*this)),
      assets_(std::make_unique<Assets>(options_.assetsDir)),
      previous_(currentEngine) {
    time_.fixedDeltaTime = options_.fixedDeltaTime;
    currentEngine = this;
}

Engine::~Engine() {
    // Tear down like a final scene unload: hooks run while the world is still whole.
    // Indexed: a destroy hook may create objects, which are torn down in turn.
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& obj = *objects_[i];
        if (!obj.destroyed_ && !obj.transform_.parent()) DestroyNow(obj);
    }
    inFrame_ = false;
    phaseDepth_ = 0;
    ReleaseDead();
    systems_.clear();
    if (currentEngine == this) currentEngine = previous_;
}

void Engine::ClearMovedTransforms() {
    for (Transform* t : moveJournal_)
        if (t) t->journalSlot_ = Transform::kNotJournaled;
    moveJournal_.clear();
}

void Engine::SetKeepMoveJournal(bool keep) {
    keepMoveJournal_ = keep;
    if (!keep) ClearMovedTransforms();
}

TransformSlotKey Engine::ClaimTransformSlots() {
    if (transformSlotsClaimed_) {
        Log::Error("The transform slots are claimed already");
        std::abort();
    }
    transformSlotsClaimed_ = true;
    return TransformSlotKey(*this);
}

Engine& Engine::Current() {
    if (!currentEngine) {
        Log::Error("No engine is running");
        std::abort();
    }
    return *currentEngine;
}

Engine* Engine::CurrentOrNull() {
    return currentEngine;
}

void Engine::ForEachSystem(const std::function<void(EngineSystem&)>& fn) {
    // A hook may create a system, which then joins from the next hook on: the walk holds the
    // order it started with, and an addition makes a new order rather than changing that one.
    // Systems live as long as the engine, so the pointers stay valid.
    const std::shared_ptr<const std::vector<EngineSystem*>> order = systemOrder_;
    for (EngineSystem* s : *order) fn(*s);
}

EngineSystem* Engine::FindSystem(const std::type_info& type) const {
    for (const auto& [info, system] : systemsByTypeInfo_)
        if (info == &type) return system;
    // The same type may have another typeid object (one from a shared library).
    const auto it = systemsByType_.find(std::type_index(type));
    return it == systemsByType_.end() ? nullptr : it->second;
}

void Engine::AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system) {
    EngineSystem* raw = system.get();
    systemsByType_[std::type_index(type)] = raw;
    systemsByTypeInfo_.emplace_back(&type, raw);
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), raw->Priority(),
                                [](int p, const auto& s) { return p < s->Priority(); });
    systems_.insert(pos, std::move(system));
    auto order = std::make_shared<std::vector<EngineSystem*>>();
    order->reserve(systems_.size());
    for (const auto& s : systems_) order->push_back(s.get());
    systemOrder_ = std::move(order);
}

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& obj = *objects_.back();
    obj.activeInHierarchy_ = true;
    if (parent) obj.transform_.SetParent(parent, false);
    return obj;
}

size_t Engine::ObjectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->destroyed_; }));
}

void Engine::RegisterComponent(Component& c) {
    c.creationSeq_ = nextCreationSeq_++;
    ++componentStamp_;
    components_.push_back(&c);
    newComponents_.push_back(&c);
}

void Engine::ActivateComponent(Component& c) {
    if (c.destroyed_) return;
    HookScope hooks(*this);
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (c.destroyed_ || !c.enabled_ || c.enableCalled_ || !c.gameObject().activeInHierarchy())
        return;
    c.enableCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(&c);
}

void Engine::DeactivateComponent(Component& c) {
    if (!c.enableCalled_) return;
    HookScope hooks(*this);
    c.enableCalled_ = false;
    c.OnDisable();
}

bool Engine::RunsBefore(const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->creationSeq_ < b->creationSeq_;
}

bool Engine::StartIfNeeded(Component& c) {
    if (!c.started_) {
        c.started_ = true;
        c.Start();
    }
    return !c.destroyed_ && c.enableCalled_;
}

void Engine::MergeNewComponents() {
    if (newComponents_.empty()) return;
    std::erase_if(newComponents_, [](Component* c) { return c->destroyed_; });
    // Read here rather than at creation, so a value set right after AddComponent counts.
    for (Component* c : newComponents_) c->order_ = c->ExecutionOrder();
    std::sort(newComponents_.begin(), newComponents_.end(), RunsBefore);
    for (std::vector<Component*>* order :
         {&updateOrder_, &fixedUpdateOrder_, &frameUpdateOrder_, &lateUpdateOrder_}) {
        const size_t mid = order->size();
        order->insert(order->end(), newComponents_.begin(), newComponents_.end());
        std::inplace_merge(order->begin(), order->begin() + static_cast<long>(mid), order->end(),
                           RunsBefore);
    }
    newComponents_.clear();
}

void Engine::RunStarts() {
    // Starts may add components that need starting too; loop until none is left. The batch's
    // block goes back to the pending list when no start added more, so the list keeps its
    // room; a few components (a swing's first hit box) are put in order in place, where the
    // library's stable sort would take a buffer from the heap.
    constexpr size_t kSortedInPlace = 32;
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        if (batch.size() <= kSortedInPlace) {
            for (size_t i = 1; i < batch.size(); ++i)
                for (size_t j = i; j > 0 && RunsBefore(batch[j], batch[j - 1]); --j)
                    std::swap(batch[j], batch[j - 1]);
        } else {
            std::stable_sort(batch.begin(), batch.end(), RunsBefore);
        }
        for (Component* c : batch) {
            if (c->destroyed_ || !c->enableCalled_) continue;
            StartIfNeeded(*c);
        }
        if (pendingStart_.empty()) {
            batch.clear();
            pendingStart_.swap(batch);
        }
    }
}

template <class Hook>
void Engine::RunPhase(std::vector<Component*>& order, uint8_t idleMark, Hook hook) {
    HookScope hooks(*this);
    bool anyIdle = false;
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = order[i];
        if (c->destroyed_ || !c->enableCalled_) continue;
        if (!StartIfNeeded(*c)) continue;
        hook(*c);
        // Freed only by ReleaseDead, which waits for the phase to end.
        anyIdle |= (c->idlePhases_ & idleMark) != 0;
    }
    // Only a component that has started and run the phase's base hook leaves: whatever is
    // left out had nothing to do there, and its start was never due to this walk.
    if (anyIdle)
        std::erase_if(order, [idleMark](const Component* c) { return c->idlePhases_ & idleMark; });
}

void Engine::RunPhysicsStep() {
    time_.inFixedStep = true;
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    RunPhase(fixedUpdateOrder_, Component::kIdleInFixedUpdate,
             [](Component& c) { c.FixedUpdate(); });
    ForEachSystem([&](EngineSystem& s) { s.PhysicsStep(); });
    routines_.ResumeFixedStep();
    time_.fixedTime += time_.fixedDeltaTime;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::Frame(float dt) {
    if (inFrame_) {
        Log::Error("Engine::Frame called from inside a frame");
        return;
    }
    inFrame_ = true;
    if (!(dt >= 0.0f)) dt = 0.0f;  // NaN or negative frame times would run time backwards
    time_.frameCount += 1;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = std::min(dt, time_.maximumDeltaTime) * time_.timeScale;
    time_.realtimeSinceStartup += dt;
    time_.unscaledTime += dt;

    mainThreadQueue_.Drain();
    ForEachSystem([&](EngineSystem& s) { s.FrameBegin(); });

    // 1. A requested scene replaces the loaded one.
    scenes_->ApplyPending();
    // 2. Components that have not started.
    MergeNewComponents();
    RunStarts();
    // 3. Physics steps.
    if (time_.fixedDeltaTime > 0.0f) {
        accumulator_ += time_.deltaTime;
        const double step = time_.fixedDeltaTime;
        // A small tolerance keeps 0.1 s frames at exactly five 0.02 s steps; it never reaches
        // a whole step, so a tiny step cannot run without time to fill it.
        const double tolerance = std::min(1e-6, step * 1e-3);
        int steps = 0;
        while (accumulator_ + tolerance >= step && steps < kMaxPhysicsStepsPerFrame) {
            accumulator_ -= step;
            RunPhysicsStep();
            ++steps;
        }
        // Time the bound left unstepped is dropped, as a frame longer than the maximum
        // frame time drops its excess: physics falls behind rather than the frame never ending.
        if (steps == kMaxPhysicsStepsPerFrame || accumulator_ < 0) accumulator_ = 0;
    }
    // 4. Update.
    RunPhase(frameUpdateOrder_, Component::kIdleInUpdate, [](Component& c) { c.Update(); });
    ForEachSystem([&](EngineSystem& s) { s.AfterUpdate(); });
    // 5. Routines waiting for a frame, seconds or a condition.
    routines_.ResumeFrameWaits();
    // 6. LateUpdate.
    RunPhase(lateUpdateOrder_, Component::kIdleInLateUpdate, [](Component& c) { c.LateUpdate(); });
    ForEachSystem([&](EngineSystem& s) { s.AfterLateUpdate(); });
    // 7. Rendering.
    ForEachSystem([&](EngineSystem& s) { s.Render(); });
    // 8. End of frame.
    routines_.ResumeEndOfFrame();
    ForEachSystem([&](EngineSystem& s) { s.FrameEnd(); });
    // 9. Destruction.
    DestroyMarked();
    time_.time += time_.deltaTime;
    time_.scaledSeconds += time_.deltaTime;
    inFrame_ = false;
    ReleaseDead();
}

void Engine::Destroy(SceneObject* object, float delay) {
    if (!object || object->destroyed_) return;
    if (delay > 0.0f) {
        const double at = static_cast<double>(time_.time) + delay;
        object->destroyAt_ = object->destroyAt_ < 0 ? at : std::min(object->destroyAt_, at);
        if (std::find(marked_.begin(), marked_.end(), object) == marked_.end())
            marked_.push_back(object);
        return;
    }
    object->destroyAt_ = 0;
    if (std::find(marked_.begin(), marked_.end(), object) == marked_.end())
        marked_.push_back(object);
    if (!inFrame_) DestroyMarked();
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_ || component->destroying_) return;
    Component& c = *component;
    c.destroying_ = true;
    {
        HookScope hooks(*this);
        DeactivateComponent(c);
        c.StopAllRoutines();
        if (!c.destroyed_ && c.awoken_) c.OnDestroy();
    }
    // A hook that destroyed the object has already destroyed this component with it.
    if (!c.destroyed_) {
        c.destroyed_ = true;
        SceneObject& obj = c.gameObject();
        auto it = std::find_if(obj.components_.begin(), obj.components_.end(),
                               [&](auto& p) { return p.get() == &c; });
        if (it != obj.components_.end()) {
            deadComponents_.push_back(std::move(*it));
            obj.components_.erase(it);
            deadComponents_.back()->MarkDead();
        }
        ++componentStamp_;
    }
    if (!inFrame_) ReleaseDead();
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object || object->destroyed_) return;
    DestroyNow(*object);
    if (!inFrame_) ReleaseDead();
}

void Engine::DestroyMarked() {
    const double now = time_.time;
    std::vector<SceneObject*> due;
    std::vector<SceneObject*> later;
    for (SceneObject* o : marked_) {
        if (o->destroyed_) continue;
        if (o->destroyAt_ <= now)
            due.push_back(o);
        else
            later.push_back(o);
    }
    marked_ = std::move(later);
    for (SceneObject* o : due)
        if (!o->destroyed_) DestroyNow(*o);
}

void Engine::DestroyNow(SceneObject& object) {
    if (object.destroyed_) return;
    HookScope hooks(*this);
    // Disable hooks first for the whole subtree, then destroy hooks, children before parents.
    object.destroyed_ = true;
    object.RefreshActivation(false);
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        for (Transform* c : o->transform_.children()) stack.push_back(&c->gameObject());
    }
    destroyedObjects_ += subtree.size();
    for (SceneObject* o : subtree) {
        o->destroyed_ = true;
        ForEachSystem([&](EngineSystem& s) { s.ObjectDestroying(*o); });
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            c.StopAllRoutines();
            if (c.awoken_ && !c.destroying_) {
                c.destroying_ = true;
                c.OnDestroy();
            }
            c.destroyed_ = true;
            c.MarkDead();
        }
        o->MarkDead();
    }
    if (Transform* parent = object.transform_.parent()) {
        std::erase(parent->children_, &object.transform_);
        parent->TouchSubtree();
    }
    object.transform_.parent_ = nullptr;
    ++hierarchyStamp_;
}

void Engine::ReleaseDead() {
    if (inFrame_ || phaseDepth_ > 0) return;
    const bool anyObject = destroyedObjects_ > 0;
    if (!anyObject && deadComponents_.empty()) return;
    auto dead = [](const Component* c) { return c->destroyed_; };
    std::erase_if(components_, dead);
    std::erase_if(updateOrder_, dead);
    std::erase_if(fixedUpdateOrder_, dead);
    std::erase_if(frameUpdateOrder_, dead);
    std::erase_if(lateUpdateOrder_, dead);
    std::erase_if(newComponents_, dead);
    std::erase_if(pendingStart_, dead);
    std::erase_if(marked_, [](SceneObject* o) { return o->destroyed_; });
    if (anyObject) {
        destroyedObjects_ = 0;  // what the objects' teardown destroys counts afresh
        std::vector<std::unique_ptr<SceneObject>> alive;
        alive.reserve(objects_.size());
        std::vector<std::unique_ptr<SceneObject>> gone;
        for (auto& o : objects_) (o->destroyed_ ? gone : alive).push_back(std::move(o));
        objects_ = std::move(alive);
        gone.clear();
    }
    deadComponents_.clear();
}

SceneObject* Engine::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed_ || o->transform_.parent() || !o->activeInHierarchy_ ||
            o->name() != rootName)
            continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag() == tag) out.push_back(o.get());
    return out;
}

void Engine::SendApplicationPause(bool paused) {
    MergeNewComponents();
    {
        HookScope hooks(*this);
        for (Component* c : updateOrder_)
            if (!c->destroyed_ && c->enableCalled_) c->OnApplicationPause(paused);
    }
    ReleaseDead();
}

SceneObject& CreateObject(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}
void Destroy(SceneObject* object, float delay) {
    Engine::Current().Destroy(object, delay);
}
void Destroy(Component* component) {
    Engine::Current().Destroy(component);
}

}  // namespace engine
