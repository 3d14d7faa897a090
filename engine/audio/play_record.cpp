/*
 * Formats a play record as a line of text with fixed decimals, adding the pitch, one-shot and loop
 * parts only where they apply.
 */
#include "engine/audio/play_record.h"

#include <cstdio>

namespace engine {

std::string Describe(const PlayRecord& r) {
    char numbers[96];
    std::snprintf(numbers, sizeof(numbers), " volume=%.3f heard=%.3f",
                  static_cast<double>(r.volume), static_cast<double>(r.audible));
    char time[32];
    std::snprintf(time, sizeof(time), "t=%.3f", static_cast<double>(r.time));
    std::string line = std::string(time) + " '" + r.source + "'#" + std::to_string(r.sourceId) +
                       " " + r.clip + numbers;
    // Compares the exact value, not the printed one: a pitch of 1.001 still shows, as
    // "pitch=1.00".
    if (r.pitch != 1.0f) {
        char pitch[32];
        std::snprintf(pitch, sizeof(pitch), " pitch=%.2f", static_cast<double>(r.pitch));
        line += pitch;
    }
    if (r.oneShot) line += " one-shot";
    if (r.loop) line += " loop";
    return line;
}

}  // namespace engine
