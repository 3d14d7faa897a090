/*
 * Forks a child that runs a function with the write end of a pipe, while the parent keeps the read
 * end and the pid. The parent reads what the child reports, then reaps it for its wait status. A
 * moved-from object holds -1 for both, so one owner kills, reaps and closes.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine::testing {
namespace {

// A body that returns 126 or 127 itself can't be told apart from these two cases.
constexpr int kStatusBodyThrew = 126;
constexpr int kStatusParentGone = 127;

[[noreturn]] void RunChild(const std::function<int(int)>& body, int channel, pid_t parent) {
    // A parent that dies (a crashed test, a ctest timeout) takes its children with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may die before prctl takes effect, and then no signal would come. A changed
    // parent pid reveals that.
    if (getppid() != parent) _exit(kStatusParentGone);
    int status = kStatusBodyThrew;
    try {
        status = body(channel);
    } catch (...) {
    }
    // _exit skips exit handlers and stdio flushing, so the child doesn't repeat output buffered
    // before the fork.
    _exit(status);
}

}  // namespace

ChildProcess ChildProcess::Start(const std::function<int(int channel)>& body) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(body, fds[1], parent);
    }
    // While the parent held this end too, its reads would never see end of file.
    close(fds[1]);
    return ChildProcess(pid, fds[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), channel_(std::exchange(other.channel_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Release();
        pid_ = std::exchange(other.pid_, -1);
        channel_ = std::exchange(other.channel_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Release();
}

// Killing comes first so that Wait doesn't block on a child still running.
void ChildProcess::Release() {
    if (pid_ > 0) {
        Kill();
        Wait();
    }
    if (channel_ >= 0) close(std::exchange(channel_, -1));
}

// False means end of file or an error, and part of the buffer may already be filled.
bool ChildProcess::ReadExact(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(channel_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Blocks until every write end is closed, normally when the child exits.
std::string ChildProcess::ReadAll() {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(channel_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
}

int ChildProcess::Wait() {
    int status = 0;
    if (pid_ <= 0) return status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A reaped pid can be reused, so a later Kill must not signal it.
    pid_ = -1;
    return status;
}

// Loops because a pipe may take only part of the text. The fixed 1 lets a body return this call as
// its failing status.
int ReportFailure(int channel, std::string_view failure) {
    while (!failure.empty()) {
        ssize_t n = write(channel, failure.data(), failure.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        failure.remove_prefix(static_cast<std::size_t>(n));
    }
    return 1;
}

// Takes the raw status from Wait: on Linux, exit code 1 arrives as 256 and reads "exited with
// status 1".
std::string DescribeWaitStatus(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

}  // namespace engine::testing
