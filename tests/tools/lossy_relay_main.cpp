// lossy-relay PORT [DROP DELAY_MS]: a bad network between one client and the UDP server on
// 127.0.0.1:PORT (5% of datagrams dropped, 100 ms delay by default), for the scripted runs.
// Prints "relay-port N" (the port the client uses) once it listens; SIGTERM ends it.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "tests/engine/servers/lossy_relay.h"

namespace {
volatile std::sig_atomic_t stop = 0;
void Stop(int) {
    stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: lossy-relay PORT [DROP DELAY_MS]\n";
        return 2;
    }
    const int port = std::atoi(argv[1]);
    if (port <= 0 || port > 65535) {
        std::cerr << "lossy-relay: no port '" << argv[1] << "'\n";
        return 2;
    }
    engine::testing::LossyRelay::Conditions conditions;
    if (argc == 4) {
        conditions.drop = std::atof(argv[2]);
        conditions.delay = std::chrono::milliseconds(std::atoi(argv[3]));
        if (conditions.drop < 0 || conditions.drop >= 1 || conditions.delay.count() < 0) {
            std::cerr << "lossy-relay: DROP takes 0 to below 1, DELAY_MS 0 or more\n";
            return 2;
        }
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    engine::testing::LossyRelay relay(static_cast<std::uint16_t>(port), conditions);
    std::cout << "relay-port " << relay.port() << std::endl;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::cout << "dropped " << relay.dropped() << std::endl;
    return 0;
}
