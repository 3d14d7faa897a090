#pragma once
// A log line given in parts (`LogParts(LogLevel::Info, "npc ", guid, ": hit for ", damage)`:
// texts and whole numbers), put together only when some sink takes its level
// (`LogWanted`), in a buffer kept for it: a line nobody reads costs no string, and one
// somebody reads none once lines stop growing. The parts read as the same line joined with
// `+` and `std::to_string` would. For lines written often (every swing and hit of a crowd);
// a line written once reads best as Log::Info's one text.

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

// Whether a line of this level reaches any sink: stderr, the file or a capture.
bool LogWanted(LogLevel level);

namespace log_parts {
inline void Append(std::string& line, std::string_view text) {
    line += text;
}
template <std::integral N>
requires(!std::same_as<N, bool> && !std::same_as<N, char>) void Append(std::string& line,
                                                                       N number) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    line.append(digits, end.ptr);
}
// The calling thread's buffer for a line in parts.
std::string& Buffer();
}  // namespace log_parts

template <class... Parts>
void LogParts(LogLevel level, const Parts&... parts) {
    if (!LogWanted(level)) return;
    std::string& line = log_parts::Buffer();
    line.clear();
    (log_parts::Append(line, parts), ...);
    Log::Write(level, line);
}

}  // namespace engine
