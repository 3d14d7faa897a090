/*
 * Finds the colliders under a screen point and ranks them. UIRaycastAll converts the point to
 * world space separately for each root that takes events, Collect walks that root's tree adding
 * hits, and a sort puts the top one first. One draw counter runs through all the roots, so on
 * equal depths a later root beats an earlier one.
 */
#include "engine/ui/ui_raycast.h"

#include <algorithm>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_hierarchy.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"

namespace engine {
namespace {

// A root without cameras takes events, while one whose cameras are all off doesn't; a single
// active camera is enough.
bool TakesEvents(const UIRoot& root) {
    const auto cameras = root.gameObject().GetComponentsInChildren<UICamera>(true);
    if (cameras.empty()) return true;
    return std::any_of(cameras.begin(), cameras.end(),
                       [](const UICamera* c) { return c->isActiveAndEnabled(); });
}

void Collect(const SceneObject& object, const UIRoot& root, const Vector3& world, int& order,
             std::vector<UIHit>& hits) {
    if (!object.activeInHierarchy()) return;
    // A nested root is left to its own pass, with its own world point; walking it here too would
    // report its colliders twice.
    if (const UIRoot* other = object.GetComponent<UIRoot>(); other && other != &root) return;
    ++order;
    for (UICollider* c : object.GetComponents<UICollider>()) {
        if (!c->takesHits() || !c->ContainsWorldPoint(world)) continue;
        if (!InsidePanelClips(object, world)) continue;
        const UIPanel* panel = NearestPanel(object);
        // A collider with no panel above it ranks as panel depth 0.
        hits.push_back({c, panel ? panel->depth() : 0, c->depth(), order});
    }
    for (const Transform* child : object.transform().children())
        Collect(child->gameObject(), root, world, order, hits);
}

}  // namespace

std::vector<UIHit> UIRaycastAll(const Engine& engine, const Vector2& screen) {
    std::vector<UIHit> hits;
    int order = 0;
    for (const UIRoot* root : engine.FindAll<UIRoot>()) {
        if (!root->isActiveAndEnabled() || !TakesEvents(*root)) continue;
        Collect(root->gameObject(), *root, root->ScreenToWorld(screen), order, hits);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const UIHit& a, const UIHit& b) {
        // Compares panel depth first, so depth 0 in panel 1 beats depth 50 in panel 0. Colliders
        // of one object share a draw order, and the stable sort keeps equal ones as collected.
        return std::tie(a.panelDepth, a.depth, a.drawOrder) >
               std::tie(b.panelDepth, b.depth, b.drawOrder);
    });
    return hits;
}

SceneObject* UIRaycast(const Engine& engine, const Vector2& screen) {
    const std::vector<UIHit> hits = UIRaycastAll(engine, screen);
    return hits.empty() ? nullptr : &hits.front().collider->gameObject();
}

}  // namespace engine
