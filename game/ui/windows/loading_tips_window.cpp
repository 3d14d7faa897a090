/*
 * Shows one randomly chosen tip, a picture with its text, each time the window opens. InitWindow
 * gathers pictures, texture names and texts into parallel lists and hides them; Open picks an
 * index valid in all three, and Close hides everything again.
 */
#include "game/ui/windows/loading_tips_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/ui/windows/world_window_operations.h"

namespace tharnvale {

void ArenaResultWindow::InitWindow() {
    if (engine::Transform* pictures = transform().Find("tipPreviewGameObjects")) {
        for (size_t i = 0; i < pictures->childCount(); ++i) {
            auto* picture = pictures->GetChild(i).gameObject().GetComponent<engine::UITexture>();
            // The first child without a texture ends the list, so picture indices match child
            // positions.
            if (!picture) break;
            tipPreviewGameObjects.emplace_back(picture);
            // The template's picture is the tip's; an empty one ends the list of pictures.
            if (sprites.size() == i && !picture->texture().empty())
                sprites.push_back(picture->texture());
        }
    } else {
        engine::Log::Error("ArenaResultWindow: no part 'tipPreviewGameObjects' in its template");
    }
    if (engine::Transform* labels = transform().Find("labelsGameObjects")) {
        for (size_t i = 0; i < labels->childCount(); ++i)
            labelsGameObjects.emplace_back(&labels->GetChild(i).gameObject());
    } else {
        engine::Log::Error("ArenaResultWindow: no part 'labelsGameObjects' in its template");
    }
    // Must follow the loop above, because hiding empties the textures whose names sprites has just
    // recorded.
    HideAll();
    UIWindow::InitWindow();
}

// A tip needs a picture, a texture and a text, so the shortest list decides: 4 pictures, 2
// textures and 5 texts give 2 tips.
int ArenaResultWindow::tipCount() const {
    return static_cast<int>(
        std::min({tipPreviewGameObjects.size(), sprites.size(), labelsGameObjects.size()}));
}

void ArenaResultWindow::HideAll() {
    for (const auto& picture : tipPreviewGameObjects)
        if (picture) {
            picture->SetTexture("");
            picture->gameObject().SetActive(false);
        }
    for (const auto& text : labelsGameObjects)
        if (text) text->SetActive(false);
}

UIWindow* ArenaResultWindow::Open() {
    const int count = tipCount();
    // With no complete tip, current is -1 and the window opens without one.
    current = count > 0 ? IWorldWindowOperations::Current().RandomIndex(count) : -1;
    if (current >= 0) {
        const size_t i = static_cast<size_t>(current);
        if (engine::UITexture* picture = tipPreviewGameObjects[i].get()) {
            picture->SetTexture(sprites[i]);
            picture->gameObject().SetActive(true);
        }
        if (engine::SceneObject* text = labelsGameObjects[i].get()) text->SetActive(true);
        engine::Log::Info("ArenaResultWindow: tip " + std::to_string(current) + " of " +
                          std::to_string(count));
    }
    return UIWindow::Open();
}

UIWindow* ArenaResultWindow::Close() {
    HideAll();
    return UIWindow::Close();
}

}  // namespace tharnvale
