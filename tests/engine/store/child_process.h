#pragma once
// A forked copy of the test process that runs one function and leaves through _exit. It
// never returns into the test runner, so it runs no other test and no exit handlers it
// shares with the parent. GoogleTest assertions made in the child would be lost, so a
// child reports through a pipe instead.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine::testing {

class ChildProcess {
public:
    // body gets the write end of a pipe whose read end the parent keeps; its return value
    // becomes the child's exit status.
    static ChildProcess Start(const std::function<int(int channel)>& body);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed and reaped, so a failed assertion leaves no orphan.
    ~ChildProcess();

    // Blocks until size bytes arrive; false when the child's end closes first.
    bool ReadExact(void* data, std::size_t size);
    // Everything the child writes until its end closes.
    std::string ReadAll();

    void Kill();
    // The wait status, as waitpid reports it.
    int Wait();

private:
    ChildProcess(pid_t pid, int channel) : pid_(pid), channel_(channel) {}
    void Release();

    pid_t pid_ = -1;
    int channel_ = -1;
};

// For a child's body: writes the failure to the channel and gives the status to return.
int ReportFailure(int channel, std::string_view failure);

// "exited with status 3", "killed by signal 9", ...
std::string DescribeWaitStatus(int status);

}  // namespace engine::testing
