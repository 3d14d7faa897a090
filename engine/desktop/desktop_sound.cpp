/*
 * Plays the engine's voices on SDL_mixer channels. Play gets the clip's chunk from ChunkOf, which
 * loads and caches it, and Start puts it on a free channel. voices_ leads from a voice to its
 * channel and channelVoice_ leads back; a voice counts as sounding while the two agree and the
 * mixer is still busy there, which ChannelOf tests for the other methods. Update must be called
 * regularly, since it drops ended voices and restarts those whose loop was turned on late.
 */
#include "engine/desktop/desktop_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;  // about 23 ms: short enough for a click to feel prompt
constexpr const char* kExtensions[] = {".wav", ".ogg"};

// Scales 0..1 to the mixer's 0..128: 0.5 gives 64 and 1.7 gives 128. The negated test also turns
// NaN into 0, which a plain `volume <= 0` would let through.
int MixVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlSoundOutput::ChunkFree::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

SdlSoundOutput::SdlSoundOutput(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {}

std::unique_ptr<SdlSoundOutput> SdlSoundOutput::Open(std::filesystem::path assetsDir,
                                                     std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // The runner handles Ctrl-C itself; SDL must not turn it into a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("no audio subsystem (") + SDL_GetError() + ")");
    // Mix_QuerySpec answers how many times the device has been opened. A second Mix_OpenAudio
    // would share the first one's channels, so it is refused here.
    if (int freq = 0, chans = 0; Mix_QuerySpec(&freq, nullptr, &chans) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the audio device is already open");
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        // The text is taken before the subsystem shuts down, as that may replace the error.
        std::string why = std::string("no audio device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(std::move(why));
    }
    // From here on the destructor undoes both the mixer and the subsystem.
    std::unique_ptr<SdlSoundOutput> out(new SdlSoundOutput(std::move(assetsDir)));
    Uint16 format = 0;
    // The device may run at another rate or channel count than was asked for, and FileSeconds
    // divides by the real ones.
    Mix_QuerySpec(&out->frequency_, &format, &out->channels_);
    out->bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    Mix_AllocateChannels(kVoices);
    // Channels 0 to 31 index this list; 0 stands in until a channel has started a voice.
    out->channelVoice_.assign(kVoices, 0);
    return out;
}

// The order matters: channels read the chunks' memory, so they halt before the chunks are freed,
// and the chunks go before the mixer and its subsystem close.
SdlSoundOutput::~SdlSoundOutput() {
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSoundOutput::ChunkOf(std::string_view key) {
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.get();
    // The null entry is made before anything can fail, so a missing or refused clip is found by
    // the lookup above next time and is neither read nor logged again.
    Chunk& chunk = chunks_[std::string(key)];
    const std::string name(key);
    // The key comes from a data file: it may only name a file inside the audio folder.
    if (!Assets::IsSafeRelativePath("audio/" + name + ".wav")) {
        Log::Warning("Sound clip '" + name + "' cannot name a file; it plays silent");
        return nullptr;
    }
    for (const char* ext : kExtensions) {
        const std::filesystem::path path = assets_ / "audio" / (name + ext);
        std::error_code ec;
        // The error_code form makes an unreadable path count as no file instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // The first file that exists decides: a .wav that cannot be decoded is not followed by a
        // try at the .ogg.
        chunk.reset(Mix_LoadWAV(path.string().c_str()));
        if (chunk)
            Log::Info("Sound clip '" + name + "' plays audio/" + name + ext);
        else
            Log::Error("Sound file " + path.string() + " refused (" + Mix_GetError() + "); clip '" +
                       name + "' plays silent");
        return chunk.get();
    }
    Log::Warning("Sound clip '" + name + "' has no file (audio/" + name +
                 ".wav or .ogg); it plays silent");
    return nullptr;
}

bool SdlSoundOutput::Load(std::string_view key) {
    return ChunkOf(key) != nullptr;
}

double SdlSoundOutput::FileSeconds(std::string_view key) {
    const Mix_Chunk* chunk = ChunkOf(key);
    if (!chunk) return 0.0;
    // The chunk is already in the device's format, so bytes divide by bytes per second: 352800 /
    // (44100 * 2 * 2) is 2 seconds.
    return static_cast<double>(chunk->alen) / (frequency_ * channels_ * bytesPerSample_);
}

int SdlSoundOutput::Start(VoiceId voice, Mix_Chunk* chunk, float volume, bool loop) {
    // -1 asks for a free channel of any group; a paused channel is not free.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) {
        if (!saidFull_)
            Log::Warning("Sound: all " + std::to_string(kVoices) +
                         " voices busy; a new sound stays silent until one ends");
        // Never cleared, so only the first shortage in the output's life is logged.
        saidFull_ = true;
        return -1;
    }
    // The volume first, so the sound's first samples are already at its level.
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning(std::string("Sound: cannot play (") + Mix_GetError() + ")");
        return -1;
    }
    // Set only once the sound plays. It also cuts off the voice that had this channel before,
    // whose ChannelOf now gives -1.
    channelVoice_[channel] = voice;
    return channel;
}

void SdlSoundOutput::Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkOf(clip.key);
    if (!chunk) return;
    const int channel = Start(voice, chunk, volume, loop);
    // A voice that could not start gets no entry, so Update does not try it again, even a looping
    // one.
    if (channel >= 0) voices_[voice] = Voice{channel, loop, volume, chunk};
}

int SdlSoundOutput::ChannelOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    const int channel = it->second.channel;
    // Channels are reused: if voice 7 ended on channel 3 and voice 9 started there,
    // channelVoice_[3] is 9, so a late Stop(7) cannot cut off voice 9. Mix_Playing is also true
    // for a paused channel.
    return channelVoice_[channel] == voice && Mix_Playing(channel) ? channel : -1;
}

void SdlSoundOutput::Stop(VoiceId voice) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
    // Erased even when already ended, or Update would start a looping voice again.
    voices_.erase(voice);
}

void SdlSoundOutput::SetVolume(VoiceId voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    voices_[voice].volume = volume;
    Mix_Volume(channel, MixVolume(volume));
}

// A channel's repeat count is fixed when it starts. The mixer ends a voice that stops
// looping when its clip ends, so turning the loop off needs nothing here; one turned on
// after a single play is started again when its file runs out (Update).
void SdlSoundOutput::SetLoop(VoiceId voice, bool loop) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = loop;
}

void SdlSoundOutput::SetPaused(VoiceId voice, bool paused) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

void SdlSoundOutput::Update() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (ChannelOf(it->first) >= 0) {
            ++it;
            continue;
        }
        Voice& v = it->second;
        if (v.loop) {
            // Starts the clip from its beginning, now with an endless repeat, at the last volume
            // set. Start does not touch voices_, so the iterator stays valid.
            v.channel = Start(it->first, v.chunk, v.volume, true);
            if (v.channel >= 0) {
                ++it;
                continue;
            }
        }
        // Reached by a voice that ended without a loop, and by a looping one that found no
        // channel; the latter is given up.
        it = voices_.erase(it);
    }
}

int SdlSoundOutput::voicesPlaying() const {
    int n = 0;
    for (const auto& [voice, v] : voices_)
        if (ChannelOf(voice) >= 0) ++n;
    return n;
}

std::string SdlSoundOutput::Describe() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string(driver ? driver : "unknown driver") + ", " + std::to_string(frequency_) +
           " Hz, " + std::to_string(channels_) + " channels";
}

namespace {

// While it lives, what is written straight to the terminal's error stream (the sound
// libraries list there every device they could not open) goes to the log at debug level
// instead: a developer's matter, not the player's.
class TerminalChatterToLog {
public:
    TerminalChatterToLog() {
        // Text buffered earlier must reach the terminal before descriptor 2 points at the file.
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (!file_) return;
        saved_ = dup(STDERR_FILENO);
        // Without a full redirection saved_ stays or becomes -1, and the destructor then has
        // nothing to restore.
        if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~TerminalChatterToLog() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            // The terminal comes back before any line is logged, so the log cannot write into the
            // file being read.
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            // Both descriptors share one file position, which stands at the end after the writing.
            std::rewind(file_);
            char line[512];
            while (std::fgets(line, sizeof line, file_)) {
                std::string text(line);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                if (!text.empty()) Log::Debug(text);
            }
        }
        if (file_) std::fclose(file_);
    }
    TerminalChatterToLog(const TerminalChatterToLog&) = delete;
    TerminalChatterToLog& operator=(const TerminalChatterToLog&) = delete;

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

bool OpenDesktopSound(Engine& engine) {
    std::string why;
    std::unique_ptr<SdlSoundOutput> output;
    {
        // Ends with this block, so the messages below go out with the error stream restored.
        const TerminalChatterToLog chatter;
        output = SdlSoundOutput::Open(engine.assets().root(), &why);
    }
    if (!output) {
        Log::Warning("No sound: " + why + "; the game goes on silent");
        return false;
    }
    Log::Info("Sound on: " + output->Describe());
    engine.System<Audio>().SetOutput(std::move(output));
    return true;
}

}  // namespace engine
