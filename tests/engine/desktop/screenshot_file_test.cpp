#include <gtest/gtest.h>

#include <filesystem>

#include "engine/desktop/desktop_window.h"

namespace engine {
namespace {

// A screenshot that cannot be written is a failure with its cause, never a silent success:
// a missing folder fails at the open, a full disk only at the write.
TEST(ScreenshotFile, AFileThatCannotBeWrittenNamesTheCause) {
    const Image frame{2, 2, std::vector<unsigned char>(16, 200)};
    struct Case {
        const char* path;
        const char* cause;
    };
    const Case cases[] = {{"/nonexistent-folder/shot.png", "cannot create"},
                          {"/dev/full", "cannot write /dev/full"}};
    for (const Case& c : cases) {
        if (!std::filesystem::exists("/dev/full") && std::string(c.path) == "/dev/full") continue;
        std::string error;
        EXPECT_FALSE(WritePng(c.path, frame, &error)) << c.path;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
