/*
 * Puts the sound manager under script control and checks the result. Sound picks an operation by
 * its word and operand count together, and ExpectSound reads a channel back and compares its clip
 * key and volume. Both fetch the manager when they run, so registration needs nothing but the
 * engine and its script driver. Fades move frame by frame, so a check straight after a command
 * sees a fade only as far as it has got.
 */
#include "game/app/sound/sound_script.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/app/sound/audio_manager.h"
#include "game/progression/player_entity.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;

constexpr float kVolumeTolerance = 0.01f;
constexpr const char* kNothing = "-";

// An operation with the wrong number of operands matches no branch and ends in the last one:
// "PlayA" without a key fails like an unknown word. A key the manager does not know is no failure
// here, because the play calls return nothing; only a later expect-sound notices.
ScriptStep Sound(const Args& a) {
    AudioManager& audio = Singleton<AudioManager>::Current();
    const std::string& op = a[0];
    const size_t operands = a.size() - 1;
    if (op == "StopPlayA" && operands == 0) {
        audio.StopPlayA();
    } else if (op == "StopPlayB" && operands == 0) {
        audio.StopPlayB();
    } else if (op == "PlayA" && operands == 1) {
        audio.PlayA(a[1], true);
    } else if (op == "PlayB" && operands == 1) {
        audio.PlayB(a[1]);
    } else if (op == "PlayOneShot" && operands == 1) {
        audio.PlayOneShot(a[1]);
    } else if (op == "volume" && operands == 2) {
        auto value = engine::ScriptNumber(a[2]);
        if (!value) return ScriptStep::Fail("sound volume needs a number, got '" + a[2] + "'");
        PlayerData& settings = PlayerEntity::LocalConfig;
        float* volume = a[1] == "music"       ? &settings.musicVolume
                        : a[1] == "sfx"       ? &settings.sfxVolume
                        : a[1] == "ambient"   ? &settings.ambientVolume
                        : a[1] == "interface" ? &settings.interfaceVolume
                                              : nullptr;
        if (!volume)
            return ScriptStep::Fail("sound volume: no volume '" + a[1] +
                                    "' (music, sfx, ambient, interface)");
        *volume = *value;
        // Must follow the write above: ResetVolume takes the volumes from the settings record, so
        // the other order would leave the manager on the old value.
        audio.ResetVolume();
    } else {
        return ScriptStep::Fail("sound: unknown operation or operand count: '" + op + "'");
    }
    return {};
}

ScriptStep ExpectSound(const Args& a) {
    const AudioManager& audio = Singleton<AudioManager>::Current();
    const engine::AudioSource* channel = a[0] == "music"            ? audio.channelB()
                                         : a[0] == "ambient"        ? audio.activeAmbient()
                                         : a[0] == "ambient-fading" ? audio.fadingAmbient()
                                                                    : nullptr;
    if (!channel)
        return ScriptStep::Fail("expect-sound: no channel '" + a[0] +
                                "' (music, ambient, ambient-fading), or no sound manager");
    auto expected = engine::ScriptNumber(a[2]);
    if (!expected) return ScriptStep::Fail("expect-sound needs a volume, got '" + a[2] + "'");
    // A channel that holds a clip but is not playing counts as playing nothing, and so does one
    // without a clip.
    const std::string playing =
        channel->isPlaying() && channel->clip() ? channel->clip()->key : kNothing;
    const float volume = channel->volume();
    // The volume is compared even when nothing is expected to play. With "music - 0.75" a stopped
    // channel at 0.745 passes and one at 0.77 fails.
    if (playing != a[1] || std::fabs(volume - *expected) > kVolumeTolerance)
        return ScriptStep::Fail("expect-sound " + a[0] + ": expected " + a[1] + " at " + a[2] +
                                ", plays " + playing + " at " +
                                engine::NumberText::FormatFloat(volume));
    return {};
}

}  // namespace

void RegisterSoundScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver& driver = engine.System<engine::ScriptDriver>();
    driver.Register("sound", 1, 3, Sound);
    // ExpectSound reads three words without checking the count, so it relies on the exact three
    // asked for here.
    driver.Register("expect-sound", 3, 3, ExpectSound);
}

}  // namespace tharnvale
