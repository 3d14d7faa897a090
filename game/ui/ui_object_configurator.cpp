/*
 * Overwrites the given root's reference size and both fit flags, whatever they were.
 */
#include "game/ui/ui_object_configurator.h"

#include "engine/ui/ui_root.h"

namespace tharnvale {

void UIObjectConfigurator::ConfigureUIRoot(engine::UIRoot& root) {
    root.referenceSize = {1920.0f, 1080.0f};
    root.fitWidth = true;
    root.fitHeight = true;
}

}  // namespace tharnvale
