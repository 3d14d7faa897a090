#include "game/base/application.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tharnvale {
namespace {

// Constant-initialised, so a provider registered during static initialisation of another
// file is never overwritten by this one's initialisation.
constinit std::atomic<IApplication::Provider> provider{nullptr};

}  // namespace

IApplication& IApplication::Current() {
    const Provider current = provider.load(std::memory_order_acquire);
    if (current == nullptr) {
        std::fputs("IApplication::Current: no application object is registered\n", stderr);
        std::abort();
    }
    return current();
}

void IApplication::SetProvider(Provider next) {
    provider.store(next, std::memory_order_release);
}

}  // namespace tharnvale
