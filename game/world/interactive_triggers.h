#pragma once
// The world objects that act at once when the player's body enters, without a prompt: an
// ambient-sound zone, a badge gate, a death box, a one-shot tutorial marker, a level-section
// caller (with the section changer it feeds) and a hider of scene objects. Each takes the
// enter rules of InteractiveInGameObject (disabled: nothing; not a body: nothing) and acts in
// SomeDo for the player's body only, except the tutorial marker, which the first collider of
// any kind uses up. None puts a prompt up.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/data/model/item_container.h"
#include "game/world/interactive_in_game_object.h"

namespace tharnvale {

// Base of the kinds without a prompt: enter and exit do only what SomeDo does.
class InteractiveImmediate : public InteractiveInGameObject {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider&) override {}
};

class InteractiveAudioChanger : public InteractiveImmediate {
public:
    std::string soundKey = "outside";

    void SomeDo(HumanoidWrapper& wrapper) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Opens its passage while the player carries the badge; the badge is not used up.
class InteractiveChecker : public InteractiveImmediate {
public:
    static constexpr const char* kMissingBadge = "Requires a badge of valor";
    std::uint32_t ids = 0;
    engine::Ref<engine::SceneObject> gate;
    std::vector<ItemContainer> loot;  // one of `ids`, built when the checker wakes

    void SomeDo(HumanoidWrapper& wrapper) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

// The player's character dies, and the game goes to the hub.
class InteractiveDeathBox : public InteractiveImmediate {
public:
    void SomeDo(HumanoidWrapper& wrapper) override;
};

// Used up by the first collider that enters, whatever it is.
class InteractiveTutorCompleted : public InteractiveImmediate {
public:
    bool executed = false;

    void OnTriggerEnter(engine::Collider& other) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SegmentCaller : public InteractiveImmediate {
public:
    engine::Event<const std::vector<int>&, const std::vector<int>&> ChangeSegment;
    std::vector<int> wantedSegmentIndex;
    std::vector<int> disableSegmentIndex;

    void SomeDo(HumanoidWrapper& wrapper) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The level sections the callers switch: wanted ones on, then disabled ones off (an index in
// both ends off). An index outside the sections is skipped with a warning.
class SegmentChanger : public engine::Component {
public:
    std::vector<engine::Ref<SegmentCaller>> callers;
    std::vector<engine::Ref<engine::SceneObject>> parentDisableGroup;

    void DoSome(const std::vector<int>& wanted, const std::vector<int>& disabled);
    void ClearCaller();
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

// Two passes: enable each of its list until one is already active (which ends the whole
// reaction), then disable each of the other until one is already inactive.
class InteractiveHider : public InteractiveImmediate {
public:
    std::vector<engine::Ref<engine::SceneObject>> enableGameObjects;
    std::vector<engine::Ref<engine::SceneObject>> disableGameObjects;

    void SomeDo(HumanoidWrapper& wrapper) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
