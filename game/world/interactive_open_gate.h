#pragma once
// A progress gate. Pressing its prompt plays the cut-scene of its opening and then stores
// its progress value; it stands open exactly while the progress reaches its threshold (the
// fog master's PrepareFogs sets that).
//   closed (animated gate shown, trigger and prompt on) -> cut-scene (black screen, camera on
//   its anchor, both clips playing, skippable) -> open (static gate shown, the gate's own
//   object off) and the progress stored.
// Activate: SegmentOpened(false), the world event to the room, the player dodging and
// frozen, the heads-up display hidden, fade to black -> PrepareToShow: camera to the
// anchor, both clips play, Skip on the fade's skip button, fade from black with the skip
// shown -> the routine: `fullTime` seconds, fade to black -> OnPrepared: the player free,
// clips stopped, camera on its rig, the display alone and this prompt off it,
// SegmentOpened(true), fade from black -> ProgressUp (the progress becomes `upProgressFor`,
// even when lower).
// Skip: camera on its rig, the routine stopped, fade to black -> OnPrepared; a skip while
// the screen is still clearing keeps the routine from starting. Either way OnPrepared runs
// once per cut-scene, and a second press or "gate" event during one does nothing.

#include <string>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/world/interactive_in_game_object.h"

namespace tharnvale {

class InteractiveOpenGate : public InteractiveInGameObject {
public:
    static constexpr const char* kEventName = "gate";

    engine::Ref<engine::Animation> gateAnimation;
    engine::Ref<engine::Animation> cameraAnimation;
    engine::Ref<engine::SceneObject> cameraParent;
    float fullTime = 3.0f;
    engine::RoutineHandle playRoutine;
    int upProgressFor = 0;
    engine::Ref<engine::SceneObject> gatePAn;
    engine::Ref<engine::SceneObject> gateStat;

    bool CheckGlobalDisabled() override;
    void BeginExecuteInteractive() override;
    void Activate();
    void SegmentOpened(bool open);
    void PrepareToShow();
    void MoveAfterOut();
    void Skip();
    void OnPrepared();
    void ProgressUp();
    // As the progress says, ending any cut-scene left behind (a restart keeps the scene).
    void SetOpenByProgress(bool open);

    bool cutSceneRunning() const { return running_; }
    bool open() const;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Play();
    bool running_ = false;
    bool prepared_ = false;  // OnPrepared ran for this cut-scene
};

}  // namespace tharnvale
