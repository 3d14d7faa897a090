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

IApplication::Provider IApplication::SetProvider(Provider next) {
    return provider.exchange(next, std::memory_order_acq_rel);
}

}  // namespace tharnvale
