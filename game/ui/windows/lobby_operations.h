#pragma once
// What the lobby asks of the player operations, the save facade, the entity manager and the
// camera. The application sets the game's own at start-up; tests set a fake. Answers that
// come through an action arrive later on the main thread, never within the call.

#include <string>
#include <vector>

#include "engine/core/action.h"

namespace tharnvale {

struct LobbyCharacter {
    std::string name;
    std::string guid;
};

class ILobbyOperations {
public:
    virtual ~ILobbyOperations() = default;

    // The loaded list of the account's characters, in list order.
    virtual std::vector<LobbyCharacter> GetNameGUIDOfCharacters() = 0;
    // The current character's name.
    virtual std::string GetCurrentCharacterName() = 0;
    virtual std::string MainCharacterGUID() = 0;
    // Makes that character the current one and shows it.
    virtual void SelectCharacterByGuid(const std::string& guid) = 0;

    // The current character's stored scene number and position.
    virtual void GetPosition(engine::Action<int, const std::string&> answer) = 0;
    virtual void SetActiveScene(int scene) = 0;
    virtual void GetLastCheckPoint(const std::string& guid, engine::Action<int> answer) = 0;
    virtual void SetLastCheckPoint(int key) = 0;
    virtual void CheckProgress(const std::string& guid, engine::Action<int> answer) = 0;
    virtual void SetProgress(int progress) = 0;
    // Where the character appears when the next world loads.
    virtual void InsertPosition(const std::string& position) = 0;

    virtual void DeleteCharacter(const std::string& guid, engine::Action<> done) = 0;
    virtual void CheckCountOfCharacters(engine::Action<int> count) = 0;
    virtual void DisableCamera() = 0;

    static ILobbyOperations* Current() { return current_; }
    static void Set(ILobbyOperations* operations) { current_ = operations; }

private:
    static inline ILobbyOperations* current_ = nullptr;
};

}  // namespace tharnvale
