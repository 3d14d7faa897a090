/*
 * Turns a byte mismatch or a failed store open into a test failure that says what went wrong.
 */
#include "store_test_support.h"

#include <algorithm>

namespace engine::testing {

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // The four-iterator form stops at the end of the shorter string, so "abc" against "abcd"
    // reports offset 3.
    auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << "got " << actual.size() << " bytes, expected " << expected.size()
           << "; first difference at offset " << (a - actual.begin());
}

std::unique_ptr<Prefs> OpenStore(const std::filesystem::path& profileDir) {
    std::string error;
    std::unique_ptr<Prefs> prefs = Prefs::Open(profileDir, &error);
    // A failed expectation does not stop the test, so the caller can still receive a null pointer.
    EXPECT_TRUE(prefs) << error;
    return prefs;
}

}  // namespace engine::testing
