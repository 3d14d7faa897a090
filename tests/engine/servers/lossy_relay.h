#pragma once
// The lossy_relay tool (tests/tools/lossy_relay.cpp) as a child process in front of one
// server port on 127.0.0.1: clients talk to port() and lose, wait for and swap datagrams as
// on a bad network. Stop() ends it and answers how many datagrams it dropped.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_paths.h"

namespace engine::testing {

inline std::filesystem::path RelayExecutable() {
    return std::filesystem::path(THARNVALE_BINARY_DIR) / "tests" / "tools" / "lossy_relay";
}

class LossyRelay {
public:
    struct Conditions {
        double loss = 0.05;
        int delayMs = 100;
        int jitterMs = 20;
        unsigned seed = 42;
    };

    LossyRelay(std::uint16_t serverPort, Conditions c) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<std::string> all = {RelayExecutable().string(),
                                            "--to",
                                            "127.0.0.1:" + std::to_string(serverPort),
                                            "--loss",
                                            std::to_string(c.loss),
                                            "--delay-ms",
                                            std::to_string(c.delayMs),
                                            "--jitter-ms",
                                            std::to_string(c.jitterMs),
                                            "--seed",
                                            std::to_string(c.seed)};
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::perror("execv lossy_relay");
            ::_exit(127);
        }
        ::close(out[1]);
        stdout_ = ::fdopen(out[0], "r");
        char line[128] = {};
        int port = 0;
        if (std::fgets(line, sizeof line, stdout_)) std::sscanf(line, "relay-port %d", &port);
        port_ = static_cast<std::uint16_t>(port);
    }
    ~LossyRelay() {
        Stop();
        if (stdout_) std::fclose(stdout_);
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    // 0 when the relay did not start.
    std::uint16_t port() const { return port_; }

    // Ends the relay; the datagrams it dropped, -1 when it did not say.
    long Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            char line[128] = {};
            long passed = 0;
            if (stdout_ && std::fgets(line, sizeof line, stdout_))
                std::sscanf(line, "relay-dropped %ld passed %ld", &dropped_, &passed);
        }
        return dropped_;
    }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    FILE* stdout_ = nullptr;
    long dropped_ = -1;
};

}  // namespace engine::testing
