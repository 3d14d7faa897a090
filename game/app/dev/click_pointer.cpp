/*
 * Swaps two scene objects once, on a touch seen by Update or on a direct call to Shoot; both share
 * the `shooted` flag.
 */
#include "game/app/dev/click_pointer.h"

#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/input/input.h"

namespace tharnvale {

void ClickPointer::Update() {
    if (!shooted && gameObject().engine().System<engine::Input>().touchCount() > 0) Shoot();
}

void ClickPointer::Shoot() {
    if (shooted) return;
    // An empty reference is skipped, yet the swap still counts as done.
    if (engine::SceneObject* off = objects[0].get()) off->SetActive(false);
    if (engine::SceneObject* on = objects[1].get()) on->SetActive(true);
    shooted = true;
}

void ClickPointer::VisitFields(engine::FieldVisitor& v) {
    std::vector<engine::Ref<engine::SceneObject>> list(objects.begin(), objects.end());
    v("objects", list);
    // The visitor may resize the list, so both sizes bound the copy: one entry sets objects[0] and
    // leaves objects[1] alone, and a third is ignored.
    for (size_t i = 0; i < objects.size() && i < list.size(); ++i) objects[i] = list[i];
    v("shooted", shooted);
}

ENGINE_COMPONENT(ClickPointer);

}  // namespace tharnvale
