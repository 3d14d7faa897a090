#pragma once
// Checks shared by the store tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store/prefs.h"

namespace engine::testing {

// Byte-exact comparison that reports sizes and the first difference instead of printing
// megabyte values.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

// Opens the store, failing the current test with the reason when it cannot.
std::unique_ptr<Prefs> OpenStore(const std::filesystem::path& profileDir);

}  // namespace engine::testing
