#pragma once
// The NPC that serves at a trader's, trainer's or blacksmith's volume, held by its character
// id: a character that has gone since (streamed out, removed by a restart of the state)
// reads as none, and so does an id whose character is not a controllable one (a remote
// player's).

#include <string>

namespace tharnvale {

class ControllableCharacter;

class ServingCharacter {
public:
    void Set(std::string id) { id_ = std::move(id); }
    void Clear() { id_.clear(); }
    // The live character, or null.
    ControllableCharacter* Get() const;
    const std::string& id() const { return id_; }

private:
    std::string id_;
};

}  // namespace tharnvale
