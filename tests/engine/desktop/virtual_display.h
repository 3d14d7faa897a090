#pragma once
// An X server of our own for the window tests: Xvfb on a free display number, with Mesa's
// software OpenGL. DISPLAY points at it while it runs; it is stopped when the test is done.
// Start() gives null and the reason when Xvfb cannot run, so tests skip with a message.

#include <sys/types.h>

#include <memory>
#include <string>

namespace engine::testing {

class VirtualDisplay {
public:
    // The screen is big enough for every window a test opens on it.
    static std::unique_ptr<VirtualDisplay> Start(std::string* why, int width = 1280,
                                                 int height = 1024);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }

private:
    VirtualDisplay() = default;
    pid_t pid_ = -1;
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace engine::testing
