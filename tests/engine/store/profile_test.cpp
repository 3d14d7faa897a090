/*
 * Checks how the profile directory is derived, first as a function of two strings and then from
 * the process environment. The table test passes its values straight to ProfileDirectoryFrom and
 * leaves the environment alone. The second test sets XDG_DATA_HOME and HOME through
 * ScopedEnvironment, calls DefaultProfileDirectory and relies on scope exit to put both variables
 * back before the next block.
 */
#include "engine/store/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

TEST(ProfileDirectory, FollowsTheXdgDataHomeRule) {
    const struct {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"absolute XDG_DATA_HOME wins", "/data/xdg", "/home/ann", "/data/xdg/tharnvale"},
        {"unset XDG_DATA_HOME", "", "/home/ann", "/home/ann/.local/share/tharnvale"},
        {"relative XDG_DATA_HOME is ignored", "data/xdg", "/home/ann",
         "/home/ann/.local/share/tharnvale"},
        {"XDG_DATA_HOME without a home", "/data/xdg", "", "/data/xdg/tharnvale"},
        {"relative home", "", "home/ann", ""},
        {"nothing known", "", "", ""},
    };
    // An absolute XDG path gets the application name directly, giving /data/xdg/tharnvale. The
    // relative "data/xdg" is passed over for the home directory, where .local/share goes in
    // between.
    for (const auto& c : cases)
        EXPECT_EQ(ProfileDirectoryFrom(c.xdgDataHome, c.home), std::filesystem::path(c.expected))
            << c.name;
}

// Sets or unsets one environment variable for a scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the change, because setenv and unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        // An empty old_ means the variable did not exist before, so it is removed again and not
        // left behind as an empty value.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later change.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // The pointer is kept without copying the text, so the name must outlive this object; string
    // literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProfileDirectory, DefaultReadsTheEnvironment) {
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "/data/xdg");
        ScopedEnvironment home("HOME", "/home/ann");
        EXPECT_EQ(DefaultProfileDirectory(), std::filesystem::path("/data/xdg/tharnvale"));
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
        ScopedEnvironment home("HOME", "/home/ann");
        EXPECT_EQ(DefaultProfileDirectory(),
                  std::filesystem::path("/home/ann/.local/share/tharnvale"));
    }
    {
        // Without HOME the user database supplies the home directory.
        ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
        ScopedEnvironment home("HOME", nullptr);
        std::filesystem::path dir = DefaultProfileDirectory();
        // The home directory depends on the account running the test, so just its form and the
        // fixed tail can be checked.
        EXPECT_TRUE(dir.is_absolute()) << dir;
        EXPECT_TRUE(dir.string().ends_with("/.local/share/tharnvale")) << dir;
    }
}

}  // namespace
}  // namespace engine
