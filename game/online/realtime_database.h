#pragma once
// What the database client asks of a realtime JSON-tree database back end. A back end may
// answer on any thread; the client brings every answer to the main thread.

#include <functional>

namespace tharnvale {

struct VersionRead {
    bool failed = false;  // the read itself failed (connection, access)
    int version = 0;      // the stored data version; 0 when absent or not an integer
};

class IRealtimeDatabase {
public:
    virtual ~IRealtimeDatabase() = default;
    // Reads the data version "vr" at the root of the tree.
    virtual void ReadVersion(std::function<void(const VersionRead&)> done) = 0;
};

}  // namespace tharnvale
