#include "game/camera_input/camera_proccesor.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

ENGINE_COMPONENT(CameraProccesor);

}  // namespace tharnvale
