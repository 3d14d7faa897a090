#pragma once
// Loads one state instance: when its data pass completes it starts the logic pass, and when
// the logic pass completes the load is done.
//
// Each load has a generation; once the state machine has moved on (a newer load, or the
// dispose of this state), reports of this load are ignored, so a late pass of a state being
// left never starts that state's next pass.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/action.h"

namespace tharnvale {

class GameState;

class GameStateLoader : public std::enable_shared_from_this<GameStateLoader> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    // `currentGeneration` belongs to the state machine and outlives the loader.
    static std::shared_ptr<GameStateLoader> Create(const std::shared_ptr<GameState>& state,
                                                   uint64_t generation,
                                                   const uint64_t& currentGeneration);
    GameStateLoader(PassKey, const std::shared_ptr<GameState>& state, uint64_t generation,
                    const uint64_t& currentGeneration);
    ~GameStateLoader();
    GameStateLoader(const GameStateLoader&) = delete;
    GameStateLoader& operator=(const GameStateLoader&) = delete;

    // Where the state's failure messages go.
    engine::Action<const std::string&> Fallback;

    bool completed() const { return completed_; }
    uint64_t generation() const { return generation_; }

private:
    void Subscribe();
    bool Stale() const { return generation_ != currentGeneration_; }
    void FallBack(const std::string& message);
    void FirstPassCompleted();
    void CompleteLoad();
    void UnsubscribePasses(GameState& state);

    std::weak_ptr<GameState> gameState_;
    const uint64_t generation_;
    const uint64_t& currentGeneration_;
    bool completed_ = false;
    // Kept so that the same actions can be unsubscribed again.
    engine::Action<const std::string&> fallBackAction_;
    engine::Action<> firstPassAction_;
    engine::Action<> completeAction_;
};

}  // namespace tharnvale
