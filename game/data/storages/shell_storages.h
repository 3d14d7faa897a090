#pragma once
// Storages that the application shell and the windows read: sound clips and window templates,
// and the empty marker asset.

#include <string>
#include <string_view>
#include <vector>

#include "game/data/json/json_fields.h"

namespace tharnvale {

// The sound clips the game plays, by key; the clips themselves (and their lengths) belong to
// the sound output's clip library.
struct AudioContainer {
    std::vector<std::string> audioClips;

    bool Has(std::string_view key) const {
        for (const std::string& clip : audioClips)
            if (clip == key) return true;
        return false;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("audioClips", s.audioClips);
    }
};
THARNVALE_RECORD_JSON(AudioContainer)

struct UICollector {
    std::string DefaultAtlas;
    // Window template names by window number.
    std::vector<std::string> windows;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("DefaultAtlas", s.DefaultAtlas);
        v("windows", s.windows);
    }
};
THARNVALE_RECORD_JSON(UICollector)

struct Dunmere {
    template <class Self, class V>
    static void Fields(Self&, V&) {}
};
THARNVALE_RECORD_JSON(Dunmere)

}  // namespace tharnvale
