/*
 * Builds the clip list from parsed JSON and looks clips up by key. Parsing checks one entry at a
 * time and hands the good ones to Add, which keeps a vector in file order and a map from key to
 * vector index in step. A document without a usable list gives an empty library and one message.
 */
#include "engine/audio/clip_library.h"

#include <cmath>

namespace engine {
namespace {

std::string Where(std::string_view file, size_t index) {
    return std::string(file) + ": clips[" + std::to_string(index) + "]";
}

}  // namespace

AudioClipLibrary AudioClipLibrary::Parse(const nlohmann::json& json, std::string_view file,
                                         std::vector<std::string>* errors) {
    AudioClipLibrary library;
    auto fail = [&](std::string message) {
        // With a null list the messages are dropped, but the same entries are kept.
        if (errors) errors->push_back(std::move(message));
    };
    const auto list = json.is_object() ? json.find("clips") : json.end();
    if (!json.is_object() || list == json.end() || !list->is_array()) {
        fail(std::string(file) + ": field 'clips' must be a list of clips");
        return library;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_object()) {
            fail(Where(file, i) + ": expected an object with 'key' and 'length'");
            continue;
        }
        const auto key = entry.find("key");
        if (key == entry.end() || !key->is_string() || key->get<std::string>().empty()) {
            fail(Where(file, i) + ": field 'key' must be a non-empty string");
            continue;
        }
        const auto length = entry.find("length");
        // The order of the tests matters: get<double> throws on a string, so the type is checked
        // before the value.
        if (length == entry.end() || !length->is_number() ||
            !std::isfinite(length->get<double>()) || length->get<double>() < 0.0) {
            fail(Where(file, i) + ": field 'length' of '" + key->get<std::string>() +
                 "' must be a number of seconds, 0 or more");
            continue;
        }
        // An unknown field is reported, yet the entry is still added.
        for (const auto& [name, value] : entry.items())
            if (name != "key" && name != "length")
                fail(Where(file, i) + ": unknown field '" + name + "' (ignored)");
        AudioClip clip{key->get<std::string>(), length->get<float>()};
        if (!library.Add(clip))
            fail(Where(file, i) + ": field 'key': '" + clip.key +
                 "' is already defined; the first definition is kept");
    }
    return library;
}

bool AudioClipLibrary::Add(AudioClip clip) {
    if (byKey_.count(clip.key)) return false;
    // The size before the push is the index the clip is about to take, 0 for the first. Indices
    // stay right when the vector grows and moves its clips, where pointers would not.
    byKey_.emplace(clip.key, clips_.size());
    clips_.push_back(std::move(clip));
    return true;
}

// The pointer leads into the vector, so a later Add may leave it dangling; copy the clip to keep
// it.
const AudioClip* AudioClipLibrary::Find(std::string_view key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &clips_[it->second];
}

}  // namespace engine
