#pragma once
// A tharnvale-server as a child process on 127.0.0.1, for tests that talk to it as the game
// does: started with any free port for each service it runs, which it prints, stopped with
// SIGTERM (Stop() answers its exit status) or SIGKILL.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "build_paths.h"
#include "engine/net/endpoint.h"
#include "engine/net/secure_channel.h"

namespace engine::testing {

inline std::filesystem::path ServerExecutable() {
    return std::filesystem::path(THARNVALE_BINARY_DIR) / "apps" / "tharnvale-server" /
           "tharnvale-server";
}

enum class Services { Db, Rooms, Both };

class ServerProcess {
public:
    // `args` after the port options; "--db-port 0" and/or "--room-port 0", then
    // "--bind 127.0.0.1" come first.
    explicit ServerProcess(std::vector<std::string> args, Services services = Services::Db) {
        const bool db = services != Services::Rooms;
        const bool rooms = services != Services::Db;
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<std::string> all = {ServerExecutable().string(), "--bind", "127.0.0.1"};
            if (db) all.insert(all.end(), {"--db-port", "0"});
            if (rooms) all.insert(all.end(), {"--room-port", "0"});
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::perror("execv tharnvale-server");
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* stream = ::fdopen(out[0], "r");
        char line[128] = {};
        // The server prints its ports once it listens; nothing printed means it did not start.
        while ((db && port_ == 0) || (rooms && roomPort_ == 0)) {
            if (!std::fgets(line, sizeof line, stream)) break;
            int port = 0;
            if (std::sscanf(line, "db-port %d", &port) == 1)
                port_ = static_cast<std::uint16_t>(port);
            if (std::sscanf(line, "room-port %d", &port) == 1)
                roomPort_ = static_cast<std::uint16_t>(port);
        }
        started_ = (!db || port_ != 0) && (!rooms || roomPort_ != 0);
        stdout_ = stream;
    }
    ~ServerProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_) std::fclose(stdout_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return started_; }
    net::Endpoint endpoint() const { return {"127.0.0.1", port_}; }
    net::Endpoint roomEndpoint() const { return {"127.0.0.1", roomPort_}; }
    pid_t pid() const { return pid_; }

    // SIGTERM, then the exit status (-1 when it did not exit in time or died of a signal).
    int Stop(std::chrono::seconds patience = std::chrono::seconds(10)) {
        ::kill(pid_, SIGTERM);
        return Wait(patience);
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    // The exit status of a process that ends by itself.
    int Wait(std::chrono::seconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t roomPort_ = 0;
    bool started_ = false;
    FILE* stdout_ = nullptr;
    bool reaped_ = false;
};

}  // namespace engine::testing
