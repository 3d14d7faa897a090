#pragma once
// Makes the data the characters need ready without the application object: the storages
// (read from assets/data when nothing published them yet), the static character tables and
// the object pool. The game gets all of this from its start-up; the body demonstration, the
// tests and the benchmarks call this instead. Main thread.

namespace engine {
class Engine;
}

namespace tharnvale {

class EntityObjectsSystem;

// False, with the reasons logged, when a storage the bodies need is missing.
bool EnsureCharacterContent(engine::Engine& engine);

}  // namespace tharnvale
