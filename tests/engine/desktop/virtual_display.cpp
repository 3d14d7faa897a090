/*
 * Runs Xvfb as a child process, reads the display number it picked through a pipe and points
 * DISPLAY at that server. The returned object owns the process: destroying it stops the server and
 * then puts back the DISPLAY value noted at the start.
 */
#include "virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {
namespace {

constexpr int kStartTimeoutMs = 10000;

}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(std::string* why, int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "cannot make a pipe for Xvfb";
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early ends the read at once rather
    // than after the timeout.
    close(fds[1]);
    std::unique_ptr<VirtualDisplay> display(new VirtualDisplay());
    display->pid_ = pid;
    // Xvfb writes the display number it took once it is ready for clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 10 s limit applies to each byte, not to the whole start.
    while (poll(&p, 1, kStartTimeoutMs) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        *why =
            "Xvfb did not start (scripts/install-deps.sh installs xvfb and Mesa's software "
            "OpenGL); window tests skipped";
        return nullptr;
    }
    display->name_ = ":" + number;
    if (const char* old = getenv("DISPLAY")) {
        display->hadPrevious_ = true;
        display->previous_ = old;
    }
    setenv("DISPLAY", display->name_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return display;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child, so no zombie is left.
        waitpid(pid_, &status, 0);
    }
    if (hadPrevious_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace engine::testing
