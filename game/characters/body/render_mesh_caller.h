#pragma once
// Sits on a body's main mesh and reports when it becomes visible to the game camera and
// when it stops being seen (the NPC logic installs the callback to cull what no one sees).

#include "engine/core/action.h"
#include "engine/core/component.h"

namespace tharnvale {

class RenderMeshCaller : public engine::Component {
public:
    engine::Action<bool> triggerView;
    // The mesh on this object was seen at the last render.
    bool CurrenVisible() const;

protected:
    void OnBecameVisible() override { triggerView(true); }
    void OnBecameInvisible() override { triggerView(false); }
};

}  // namespace tharnvale
