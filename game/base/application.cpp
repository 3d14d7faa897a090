#include "game/base/application.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tharnvale {
namespace {

// Constant-initialised, so a provider registered during static initialisation of another
// file is never overwritten by this one's initialisation.
constinit std::atomic<IApplication::Provider> provider{nullptr};

// The open application object. A Post holds the lock while it delivers, so Close waits for
// it and the object is never reached once closed.
struct OpenQueue {
    std::mutex mutex;
    IApplication* application = nullptr;
};

OpenQueue& Queue() {
    static OpenQueue queue;  // never destroyed before a late worker's Post: see Close
    return queue;
}

}  // namespace

IApplication& IApplication::Current() {
    const Provider current = provider.load(std::memory_order_acquire);
    if (current == nullptr) {
        std::fputs("IApplication::Current: no application object is registered\n", stderr);
        std::abort();
    }
    return current();
}

bool IApplication::Post(engine::Action<> action) {
    OpenQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    if (!queue.application) return false;
    queue.application->DeferredInvoke(std::move(action));
    return true;
}

void IApplication::Open(IApplication& application) {
    OpenQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.application = &application;
}

void IApplication::Close(IApplication& application) {
    OpenQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    if (queue.application == &application) queue.application = nullptr;
}

IApplication::Provider IApplication::SetProvider(Provider next) {
    return provider.exchange(next, std::memory_order_acq_rel);
}

}  // namespace tharnvale
