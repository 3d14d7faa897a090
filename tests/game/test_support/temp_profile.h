#pragma once
// A fresh profile folder for one test, removed with everything in it afterwards, and the
// engine options that use it: the stored settings of one test never reach another.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/engine.h"

namespace tharnvale::testing {

class TempProfile {
public:
    TempProfile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tharnvale-game-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
    }
    ~TempProfile() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    engine::EngineOptions Options() const {
        engine::EngineOptions options;
        options.profileDir = path_.string();
        return options;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tharnvale::testing
