#pragma once
// The creation screen's rule for a new character's name: the game's one name check (blanks
// around it do not count, 1 to 24 code points, no control characters) and, on top, more
// than 3 code points. `name` is the name to store: the typed text without its surrounding
// blanks; `error` and `title` are what the error pop-up shows on a refusal.

#include <string>
#include <string_view>

namespace tharnvale {

struct CreationNameCheck {
    std::string name;
    std::string error;
    std::string title;
    bool ok() const { return error.empty(); }
};

CreationNameCheck CheckCreationName(std::string_view typed);

}  // namespace tharnvale
