#pragma once

namespace engine {

// What a tween does at the end of each loop but the last: start over, or run back.
enum class LoopType { Restart, Yoyo };

}  // namespace engine
