#pragma once
// What happens to a stored record that cannot be read: its text is copied to a key of its
// own before anything may write a new record under the original key, so that a damaged
// record (and the characters in it) can still be recovered by hand.

#include <string>
#include <string_view>

namespace engine {
class Prefs;
}

namespace tharnvale {

// Copies `text` to "<key>.unreadable" (or "<key>.unreadable.2", ... when an earlier backup
// holds another text; a backup of the same text is reused). Returns the backup key, or
// empty when nothing could be written.
std::string KeepUnreadableRecord(engine::Prefs& prefs, std::string_view key, std::string_view text);

}  // namespace tharnvale
