#pragma once
// Whether the log file of this run took every line (engine/core/log.h sets the file).

namespace engine {

// True when a line could not be written to the file last set with Log::SetFile, closed
// since or not (a full disk, a device that refuses writes): the run then reports its log
// as lost instead of ending as a success.
bool LogFileWriteFailed();

}  // namespace engine
