#pragma once
// A sound known by its key. There are no samples: a headless run only needs to know how
// long the sound lasts.

#include <string>

namespace engine {

struct AudioClip {
    std::string key;
    float length = 0.0f;  // seconds at pitch 1

    bool operator==(const AudioClip&) const = default;
};

}  // namespace engine
