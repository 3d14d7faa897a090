#pragma once
// Storages that the application shell and the windows read: sound clips and window templates,
// and the empty marker asset.

#include <string>
#include <vector>

#include "game/data/json/json_fields.h"

namespace tharnvale {

struct AudioClipInfo {
    // The sound key.
    std::string name;
    float length = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("length", s.length);
    }
};
THARNVALE_RECORD_JSON(AudioClipInfo)

struct AudioContainer {
    std::vector<AudioClipInfo> audioClips;

    bool Has(const std::string& key) const {
        for (const AudioClipInfo& clip : audioClips)
            if (clip.name == key) return true;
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
