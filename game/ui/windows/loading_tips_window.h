#pragma once
// The loading screen of the open world and the single arena: one tip, chosen at random at
// each opening, as its picture and its text. Tip i is picture i of `tipPreviewGameObjects`
// showing `sprites[i]` (the picture its template names) with text object i of
// `labelsGameObjects`; the tips are as many as the shortest of the three lists, and with
// none the screen shows nothing.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_texture.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class ArenaResultWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ArenaResultWindow;
    ArenaResultWindow() { WindowEnum = kWindowEnum; }

    std::vector<engine::Ref<engine::UITexture>> tipPreviewGameObjects;
    std::vector<std::string> sprites;
    std::vector<engine::Ref<engine::SceneObject>> labelsGameObjects;
    int current = -1;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    int tipCount() const;

private:
    void HideAll();
};

}  // namespace tharnvale
