// lossy_relay: a bad network in front of one UDP server port, for tests of the servers and
// the game over it.
//
//   lossy_relay --to HOST:PORT [--loss 0.05] [--delay-ms 100] [--jitter-ms 20] [--seed N]
//               [--port N]
//
// Listens on 127.0.0.1 (--port, default 0: any free port) and prints "relay-port N" on
// stdout as one line once it does. Each client address gets a socket of its own towards the
// server, so any number of clients can share one relay and the server still tells them
// apart. Every datagram either way is dropped with probability --loss, else held for
// --delay-ms plus up to --jitter-ms more; the jitter lets later datagrams overtake earlier
// ones, so some arrive out of order. The drops and holds are drawn from one generator seeded
// with --seed (default 1), so a seed gives the same sequence of fates.
// On SIGTERM or SIGINT it prints "relay-dropped D passed P" and exits 0; 2 on a bad option,
// 1 when it cannot start.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Clients beyond this are ignored: each one costs a socket.
constexpr std::size_t kMaxClients = 256;

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
    stopRequested = 1;
}

struct Options {
    std::string host;
    std::uint16_t toPort = 0;
    double loss = 0.05;
    int delayMs = 100;
    int jitterMs = 20;
    std::uint32_t seed = 1;
    std::uint16_t port = 0;
};

std::optional<long> Number(const std::string& text, long low, long high) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return std::nullopt;
    return v;
}

// Empty on success, else the one line that names the fault.
std::string Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return "option " + flag + " needs a value";
        const std::string value = argv[++i];
        if (flag == "--to") {
            const auto colon = value.rfind(':');
            const auto port = colon == std::string::npos
                                  ? std::nullopt
                                  : Number(value.substr(colon + 1), 1, 65535);
            if (!port || colon == 0) return "option --to needs HOST:PORT, got '" + value + "'";
            o->host = value.substr(0, colon);
            o->toPort = static_cast<std::uint16_t>(*port);
        } else if (flag == "--loss") {
            char* end = nullptr;
            o->loss = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(o->loss >= 0.0 && o->loss <= 1.0))
                return "option --loss needs a share from 0 to 1, got '" + value + "'";
        } else if (flag == "--delay-ms" || flag == "--jitter-ms") {
            const auto ms = Number(value, 0, 60000);
            if (!ms) return "option " + flag + " needs milliseconds from 0 to 60000";
            (flag == "--delay-ms" ? o->delayMs : o->jitterMs) = static_cast<int>(*ms);
        } else if (flag == "--seed") {
            const auto seed = Number(value, 0, 0xffffffffL);
            if (!seed) return "option --seed needs a whole number";
            o->seed = static_cast<std::uint32_t>(*seed);
        } else if (flag == "--port") {
            const auto port = Number(value, 0, 65535);
            if (!port) return "option --port needs a port from 0 to 65535";
            o->port = static_cast<std::uint16_t>(*port);
        } else {
            return "unknown option " + flag;
        }
    }
    if (o->host.empty()) return "option --to HOST:PORT is needed";
    return {};
}

// A socket, closed with its owner.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::optional<sockaddr_in> Resolve(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    sockaddr_in a = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    a.sin_port = htons(port);
    return a;
}

std::uint64_t Key(const sockaddr_in& a) {
    return (static_cast<std::uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

class Relay {
public:
    Relay(const Options& o, Socket front, sockaddr_in server)
        : o_(o), front_(std::move(front)), server_(server), random_(o.seed) {}

    void Run() {
        std::vector<char> buffer(65536);
        while (!stopRequested) {
            // The clients polled this turn: one met in FromClient joins the next turn's.
            std::vector<pollfd> fds = {{front_.fd(), POLLIN, 0}};
            std::vector<std::uint64_t> polled;
            for (const auto& [key, client] : clients_) {
                fds.push_back({client.back.fd(), POLLIN, 0});
                polled.push_back(key);
            }
            ::poll(fds.data(), fds.size(), WaitMs());
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (!(fds[i + 1].revents & POLLIN)) continue;
                const ssize_t n =
                    ::recv(clients_.at(polled[i]).back.fd(), buffer.data(), buffer.size(), 0);
                if (n > 0)
                    Hold(polled[i], false, std::string(buffer.data(), static_cast<std::size_t>(n)));
            }
            if (fds[0].revents & POLLIN) FromClient(buffer);
            SendDue();
        }
    }
    long dropped() const { return dropped_; }
    long passed() const { return passed_; }

private:
    struct Client {
        sockaddr_in address{};
        Socket back;
    };
    struct Held {
        Clock::time_point due;
        std::uint64_t order;  // ties keep their arrival order
        std::uint64_t client;
        bool toServer;
        std::string bytes;
        bool operator<(const Held& o) const {
            return due != o.due ? due > o.due : order > o.order;  // earliest first
        }
    };

    void FromClient(std::vector<char>& buffer) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(front_.fd(), buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (n <= 0) return;
        const std::uint64_t key = Key(from);
        if (!clients_.count(key)) {
            if (clients_.size() >= kMaxClients) return;
            Client c;
            c.address = from;
            if (c.back.fd() < 0 ||
                ::connect(c.back.fd(), reinterpret_cast<const sockaddr*>(&server_),
                          sizeof server_) != 0)
                return;
            clients_.emplace(key, std::move(c));
        }
        Hold(key, true, std::string(buffer.data(), static_cast<std::size_t>(n)));
    }

    void Hold(std::uint64_t client, bool toServer, std::string bytes) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (unit(random_) < o_.loss) {
            ++dropped_;
            return;
        }
        const auto jitter =
            std::chrono::microseconds(static_cast<long long>(unit(random_) * o_.jitterMs * 1000.0));
        held_.push({Clock::now() + std::chrono::milliseconds(o_.delayMs) + jitter, order_++, client,
                    toServer, std::move(bytes)});
    }

    void SendDue() {
        const auto now = Clock::now();
        while (!held_.empty() && held_.top().due <= now) {
            const Held& h = held_.top();
            const auto c = clients_.find(h.client);
            if (c != clients_.end()) {
                if (h.toServer)
                    ::send(c->second.back.fd(), h.bytes.data(), h.bytes.size(), 0);
                else
                    ::sendto(front_.fd(), h.bytes.data(), h.bytes.size(), 0,
                             reinterpret_cast<const sockaddr*>(&c->second.address),
                             sizeof c->second.address);
                ++passed_;
            }
            held_.pop();
        }
    }

    int WaitMs() const {
        if (held_.empty()) return 50;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(held_.top().due - Clock::now());
        return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 50));
    }

    Options o_;
    Socket front_;
    sockaddr_in server_;
    std::mt19937 random_;
    std::map<std::uint64_t, Client> clients_;
    std::priority_queue<Held> held_;
    std::uint64_t order_ = 0;
    long dropped_ = 0, passed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::string error = Parse(argc, argv, &o); !error.empty()) {
        std::fprintf(stderr, "lossy_relay: %s\n", error.c_str());
        return kExitUsage;
    }
    const auto server = Resolve(o.host, o.toPort);
    if (!server) {
        std::fprintf(stderr, "lossy_relay: cannot resolve '%s'\n", o.host.c_str());
        return kExitFailure;
    }
    Socket front;
    sockaddr_in mine = Loopback(o.port);
    socklen_t size = sizeof mine;
    if (front.fd() < 0 ||
        ::bind(front.fd(), reinterpret_cast<sockaddr*>(&mine), sizeof mine) != 0 ||
        ::getsockname(front.fd(), reinterpret_cast<sockaddr*>(&mine), &size) != 0) {
        std::fprintf(stderr, "lossy_relay: cannot listen on 127.0.0.1:%u: %s\n", o.port,
                     std::strerror(errno));
        return kExitFailure;
    }
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    std::printf("relay-port %u\n", ntohs(mine.sin_port));
    std::fflush(stdout);
    Relay relay(o, std::move(front), *server);
    relay.Run();
    std::printf("relay-dropped %ld passed %ld\n", relay.dropped(), relay.passed());
    std::fflush(stdout);
    return 0;
}
