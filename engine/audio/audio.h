#pragma once
// The headless mixer: knows every clip by key (assets/audio/clips.json), keeps the
// listener's volume, runs the sources' clocks and records every sound that starts, so tests
// can read what was heard, when, from where and how loud.
//
// Sound runs on the unscaled clock: pausing the game's time does not stretch a sound or
// its start delay. A source advances at the start of each frame by that frame's time.
//
// What is heard goes to an output (audio_output.h), when one is set: each start, stop,
// volume, loop and pause of a sound is passed on as it happens. Without one the run is
// silent and only the records remain.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/play_record.h"
#include "engine/core/attached_list.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSource;
class AudioListener;

class Audio : public EngineSystem {
public:
    static constexpr const char* kClipsFile = "audio/clips.json";

    explicit Audio(Engine& engine);
    ~Audio() override;

    // Read from the assets on first use; faults in the file are logged once.
    const AudioClipLibrary& library();
    // The clip of that key; an unknown key is a logged warning (once per key) and none.
    std::optional<AudioClip> FindClip(std::string_view key);

    float listenerVolume() const { return listenerVolume_; }
    // Clamped to 0..1; what every source plays is heard at the new level at once.
    void SetListenerVolume(float volume);
    AudioListener* listener() const { return listener_.get(); }

    const std::vector<PlayRecord>& plays() const { return plays_; }
    std::vector<PlayRecord> PlaysOf(std::string_view clip) const;
    // Every record, one line each.
    std::string PlayLog() const;
    void ClearPlays() { plays_.clear(); }

    // Null (the default) is silence. Sounds already playing stay silent on a new output;
    // every later start reaches it.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* output() const { return output_.get(); }

    void FrameBegin() override;

    // Called by the components.
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);
    void Attach(AudioListener& listener);
    void Detach(AudioListener& listener);
    void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);
    // A voice on the output for a sound that starts; 0 without an output.
    VoiceId StartVoice(const AudioClip& clip, float volume, bool loop);
    // Ends the voice and sets it to 0; nothing for 0.
    void StopVoice(VoiceId& voice);
    void SetVoiceVolume(VoiceId voice, float volume);
    void SetVoiceLoop(VoiceId voice, bool loop);
    void SetVoicePaused(VoiceId voice, bool paused);

private:
    Engine& engine_;
    std::optional<AudioClipLibrary> library_;
    std::set<std::string, std::less<>> warnedKeys_;
    float listenerVolume_ = 1.0f;
    Ref<AudioListener> listener_;
    AttachedList<AudioSource> sources_;
    std::vector<PlayRecord> plays_;
    VoiceId lastVoice_ = 0;
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace engine
