#pragma once
// What every subsystem asks of the application object, which sits above them all: posting
// an action to the main-thread queue and requesting the next game state. The application
// object provides it (it registers itself when the game is linked); lower folders call
// IApplication::Current() instead of naming the application object, so the include order
// of the folders stays one way.
//
// The rules of both operations are the application object's own (game/app/app_helper.h):
// a post is safe from any thread and runs once on the main thread at the next drain, an
// equal action already waiting adds nothing; a state request is for the main thread and a
// later request before the next step replaces it.
//
// Worker threads post with Post, never through Current(): finding the object may search the
// scene or create one, which only the main thread may do. Post reaches the queue of the
// application object that the main thread opened (Open in its Awake, Close in its
// OnDestroy) and drops the action when none is open: before start-up, and at quit, when
// nothing is left to run it.

#include "engine/core/action.h"
#include "game/base/game_states.h"

namespace tharnvale {

class IApplication {
public:
    virtual ~IApplication() = default;

    virtual void DeferredInvoke(engine::Action<> action) = 0;
    virtual void AddNextState(GameStates nextState, bool nwm) = 0;
    // Reloads the current state at the next step (the same-world teleport, a death).
    virtual void RestartCurrentState() = 0;

    // The application object, found or created as its singleton is. Aborts with a clear
    // message when no provider was registered (a test linking the game without its top).
    static IApplication& Current();

    // Any thread. True when the action was queued; false when it was dropped.
    static bool Post(engine::Action<> action);
    // Main thread, by the application object: where Post delivers from now on (Open), and
    // that it delivers nowhere (Close; returns once no Post is delivering to it).
    static void Open(IApplication& application);
    static void Close(IApplication& application);

    using Provider = IApplication& (*)();
    // Returns the provider it replaces, so a test can put it back.
    static Provider SetProvider(Provider provider);
};

}  // namespace tharnvale
