#include "game/camera_input/input_wrapper.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

ENGINE_COMPONENT(InputWrapper);

}  // namespace tharnvale
