#pragma once
// The desktop's sound: the mixer's voices played by SDL2_mixer from the clip files in the
// assets folder. A clip's file is audio/KEY.wav, else audio/KEY.ogg; a clip without one
// stays silent, said once per clip, and so does one whose file cannot be decoded (the line
// names the file). Files are read on a clip's first play.
//
// Only SDL's audio subsystem is used, so this runs with or without a window (the tests use
// SDL_AUDIODRIVER=dummy). One output at a time: SDL2_mixer has a single device.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_output.h"

struct Mix_Chunk;

namespace engine {

class Engine;

class SdlSoundOutput final : public AudioOutput {
public:
    // Sounds at once; a start beyond them stays silent (said once).
    static constexpr int kVoices = 32;

    // Opens the default audio device; null and the cause when there is none.
    static std::unique_ptr<SdlSoundOutput> Open(std::filesystem::path assetsDir,
                                                std::string* error);
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    void Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Update() override;

    // Reads the clip's file unless tried before; whether the clip has a sound.
    bool Load(std::string_view key);
    // Seconds of sound in the clip's file as loaded, 0 without one.
    double FileSeconds(std::string_view key);
    // Voices that sound now, paused ones included.
    int voicesPlaying() const;
    // e.g. "dummy, 44100 Hz, 2 channels".
    std::string Describe() const;

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct Voice {
        int channel = -1;
        bool loop = false;
        float volume = 0.0f;
        Mix_Chunk* chunk = nullptr;  // owned by chunks_
    };

    explicit SdlSoundOutput(std::filesystem::path assetsDir);
    Mix_Chunk* ChunkOf(std::string_view key);
    // The channel the voice sounds on, or -1 once it has ended.
    int ChannelOf(VoiceId voice) const;
    // A free channel playing the chunk at that volume, or -1.
    int Start(VoiceId voice, Mix_Chunk* chunk, float volume, bool loop);

    std::filesystem::path assets_;
    std::map<std::string, Chunk, std::less<>> chunks_;  // null: no sound for that clip
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_;  // which voice each channel last started
    int frequency_ = 0;
    int channels_ = 0;
    int bytesPerSample_ = 0;
    bool saidFull_ = false;
};

// For `tharnvale --window`: the engine's mixer is heard through SDL2_mixer. Without an
// audio device one line says so and the game goes on silent (false).
bool OpenDesktopSound(Engine& engine);

}  // namespace engine
