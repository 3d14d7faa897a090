#pragma once
// Runs a test under a locale that writes ',' as the decimal point, the trap every stored
// number text must not fall into. Skips when the machine lacks the locale.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tharnvale::testing {

class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "no de_DE.UTF-8 for iostreams";
        }
        std::ostringstream stream;
        stream << 1.5;
        ASSERT_EQ(stream.str(), "1,5");
    }
    void TearDown() override {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

}  // namespace tharnvale::testing
