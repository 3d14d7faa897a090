#pragma once
// Storage of one tween inside the pool. Only the pool and the handle read it; callers see
// tweens through TweenHandle.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"

namespace engine {

namespace detail {

enum class TweenKind : uint8_t { Float, Vector3, Color, Shake };

using TweenSetter = std::variant<std::function<void(float)>, std::function<void(Vector3)>,
                                 std::function<void(Color)>>;
using TweenGetter = std::variant<std::monostate, std::function<float()>, std::function<Vector3()>,
                                 std::function<Color()>>;

struct TweenSlot {
    enum class State : uint8_t { Free, Live, Dead };

    // Grows when the tween dies, so handles to it read as stale from then on.
    uint32_t generation = 1;
    // Grows on every jump (restart, completion, death); a step that ran user code compares
    // it to notice that the callback moved the tween and must not be continued.
    uint32_t epoch = 0;
    State state = State::Free;
    TweenKind kind = TweenKind::Float;
    uint8_t channels = 1;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;

    bool paused = false;
    bool begun = false;       // the delay is over
    bool captured = false;    // the start value is known
    bool completed = false;   // the end value was delivered
    bool notified = false;    // OnComplete ran for this completion
    bool delivering = false;  // inside the setter
    bool unscaled = false;
    bool autoKill = true;
    bool hasId = false;
    bool alphaOnly = false;  // a colour tween that moves only the alpha

    int loops = 1;  // -1 for ever
    int loopIndex = 0;
    float duration = 0.0f;
    float delay = 0.0f;
    // Summed in double: frame times such as 0.01 s are not exact in float, and a float sum
    // of them drifts short of the duration.
    double delayLeft = 0.0;
    double elapsed = 0.0;  // within the current loop
    int64_t id = 0;

    std::array<float, 4> from{};
    std::array<float, 4> to{};
    std::shared_ptr<LifeFlag> target;
    TweenSetter setter;
    TweenGetter getter;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::vector<Vector3> path;  // shake offsets

    bool IsLive() const { return state == State::Live && (!target || target->alive); }
};

}  // namespace detail
}  // namespace engine
