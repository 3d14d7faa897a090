#pragma once
// Every sound clip of the game by key, in the order of the data file:
//
//   { "clips": [ { "key": "popup", "length": 0.35 }, ... ] }
//
// A faulty entry (no key, a length that is not a non-negative number, a key seen before)
// is reported with the file and the field and left out; every good entry is kept.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClipLibrary {
public:
    static AudioClipLibrary Parse(const nlohmann::json& json, std::string_view file,
                                  std::vector<std::string>* errors);

    // False, leaving the first in place, when the key is already there.
    bool Add(AudioClip clip);
    const AudioClip* Find(std::string_view key) const;
    const std::vector<AudioClip>& clips() const { return clips_; }
    size_t size() const { return clips_.size(); }

private:
    std::vector<AudioClip> clips_;
    std::map<std::string, size_t, std::less<>> byKey_;
};

}  // namespace engine
