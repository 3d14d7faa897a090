#pragma once
// A bad network between one client and a server, on 127.0.0.1: every datagram either way is
// dropped with probability `drop`, else held for `delay` plus up to `jitter` (so that
// datagrams overtake each other) before it goes on. The client talks to port(); the relay
// talks to the server from a socket of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

class LossyRelay {
public:
    struct Conditions {
        double drop = 0.05;
        std::chrono::milliseconds delay{100};
        std::chrono::milliseconds jitter{20};
    };

    LossyRelay(std::uint16_t serverPort, Conditions conditions)
        : conditions_(conditions), random_(42) {
        front_ = Bound(0);
        back_ = Bound(0);
        sockaddr_in to = Loopback(serverPort);
        ::connect(back_, reinterpret_cast<sockaddr*>(&to), sizeof to);
        sockaddr_in mine{};
        socklen_t size = sizeof mine;
        ::getsockname(front_, reinterpret_cast<sockaddr*>(&mine), &size);
        port_ = ntohs(mine.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~LossyRelay() {
        stop_ = true;
        thread_.join();
        ::close(front_);
        ::close(back_);
    }
    std::uint16_t port() const { return port_; }
    int dropped() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Held {
        Clock::time_point due;
        bool toServer;
        std::string bytes;
        bool operator<(const Held& o) const { return due > o.due; }  // earliest first
    };

    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int Bound(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = Loopback(port);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    }

    void Hold(bool toServer, std::string bytes) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (unit(random_) < conditions_.drop) {
            ++dropped_;
            return;
        }
        const auto jitter = std::chrono::microseconds(static_cast<long long>(
            unit(random_) *
            std::chrono::duration_cast<std::chrono::microseconds>(conditions_.jitter).count()));
        held_.push({Clock::now() + conditions_.delay + jitter, toServer, std::move(bytes)});
    }

    void Loop() {
        char buffer[65536];
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            ::poll(fds, 2, 1);
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&from), &size);
                if (n > 0) {
                    client_ = from;
                    haveClient_ = true;
                    Hold(true, std::string(buffer, static_cast<std::size_t>(n)));
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::recv(back_, buffer, sizeof buffer, 0);
                if (n > 0) Hold(false, std::string(buffer, static_cast<std::size_t>(n)));
            }
            const auto now = Clock::now();
            while (!held_.empty() && held_.top().due <= now) {
                const Held& h = held_.top();
                if (h.toServer)
                    ::send(back_, h.bytes.data(), h.bytes.size(), 0);
                else if (haveClient_)
                    ::sendto(front_, h.bytes.data(), h.bytes.size(), 0,
                             reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
                held_.pop();
            }
        }
    }

    Conditions conditions_;
    std::mt19937 random_;
    int front_ = -1, back_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in client_{};
    bool haveClient_ = false;
    std::priority_queue<Held> held_;
    std::atomic<int> dropped_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace engine::testing
