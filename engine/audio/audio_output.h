#pragma once
// Where the mixer's sounds are heard. The mixer (Audio) stays the clock: it decides when a
// sound starts, how loud it is, whether it loops and when it ends, and tells the output so
// through these calls. An output only gives each sound a voice; it never ends one on its own
// account, except that a file shorter than its clip falls silent early.
//
// Each sound is one voice, named by an id the mixer hands out (never 0, never reused). A
// volume is what is heard: the source's volume times the listener's, 0 when muted, 0..1.
// Calls about a voice that has ended or was never started are ignored.
//
// Headless runs have no output and are silent; the desktop back end sets one.

#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = uint64_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual void Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    // Once a frame, at its start.
    virtual void Update() {}
};

}  // namespace engine
