// The number text must not change when the process runs under a locale that writes ',' as the
// decimal point: saves and network texts written on a German machine must read anywhere.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/text/number_text.h"
#include "number_text_cases.h"

namespace engine {
namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool UseLocale(const char* name) {
    if (std::setlocale(LC_ALL, name) == nullptr) return false;
    try {
        std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!UseLocale(kLocaleName) && !(BuildLocaleInTempDir() && UseLocale(kLocaleName)))
            GTEST_SKIP() << kLocaleName << " is not installed and localedef could not build it";

        // Make sure the trap is armed: the C library and iostreams now write "1,5".
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
        std::ostringstream stream;
        stream << 1.5;
        ASSERT_EQ(stream.str(), "1,5");
    }

    void TearDown() override {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
        if (previousLocPath_)
            setenv("LOCPATH", previousLocPath_->c_str(), 1);
        else if (!tempDir_.empty())
            unsetenv("LOCPATH");
        if (!tempDir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(tempDir_, ignored);
        }
    }

private:
    // Machines without the locale installed can still compile one from the locale sources
    // into a private directory and point the C library at it.
    bool BuildLocaleInTempDir() {
        std::string pattern = GetEnv("TMPDIR").value_or("/tmp") + "/tharnvale-locale-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        tempDir_ = pattern;
        const std::string output = tempDir_.string() + "/" + kLocaleName;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + output + "' >/dev/null 2>&1";
        // localedef also exits non-zero for mere warnings, so the result is judged by whether
        // the locale then loads.
        [[maybe_unused]] const int status = std::system(command.c_str());
        if (!std::filesystem::exists(output)) return false;
        previousLocPath_ = GetEnv("LOCPATH");
        setenv("LOCPATH", tempDir_.c_str(), 1);
        return true;
    }

    std::filesystem::path tempDir_;
    std::optional<std::string> previousLocPath_;
};

TEST_F(CommaDecimalLocale, TextIsTheSameAsUnderTheCLocale) {
    number_text_cases::CheckAllCases();
}

TEST_F(CommaDecimalLocale, LocaleCommaDecimalsAreStillRejected) {
    EXPECT_EQ(NumberText::ParseFloat("1,5"), std::nullopt);
    EXPECT_EQ(NumberText::ParseDouble("-0,41"), std::nullopt);
    EXPECT_EQ(NumberText::ParseInt("1.000"), std::nullopt);
}

}  // namespace
}  // namespace engine
