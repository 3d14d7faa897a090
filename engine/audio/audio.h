#pragma once
// The headless mixer: knows every clip by key (assets/audio/clips.json), keeps the
// listener's volume, runs the sources' clocks and records every sound that starts, so tests
// can read what was heard, when, from where and how loud.
//
// Sound runs on the unscaled clock: pausing the game's time does not stretch a sound or
// its start delay. A source advances at the start of each frame by that frame's time.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/play_record.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSource;
class AudioListener;

class Audio : public EngineSystem {
public:
    static constexpr const char* kClipsFile = "audio/clips.json";

    explicit Audio(Engine& engine);

    // Read from the assets on first use; faults in the file are logged once.
    const AudioClipLibrary& library();
    // The clip of that key; an unknown key is a logged warning (once per key) and none.
    std::optional<AudioClip> FindClip(std::string_view key);

    float listenerVolume() const { return listenerVolume_; }
    // Clamped to 0..1.
    void SetListenerVolume(float volume);
    AudioListener* listener() const { return listener_.get(); }

    const std::vector<PlayRecord>& plays() const { return plays_; }
    std::vector<PlayRecord> PlaysOf(std::string_view clip) const;
    // Every record, one line each.
    std::string PlayLog() const;
    void ClearPlays() { plays_.clear(); }

    void FrameBegin() override;

    // Called by the components.
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);
    void Attach(AudioListener& listener);
    void Detach(AudioListener& listener);
    void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);

private:
    Engine& engine_;
    std::optional<AudioClipLibrary> library_;
    std::set<std::string, std::less<>> warnedKeys_;
    float listenerVolume_ = 1.0f;
    Ref<AudioListener> listener_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<PlayRecord> plays_;
};

}  // namespace engine
