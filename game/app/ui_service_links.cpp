#include "game/app/ui_service_links.h"

#include <algorithm>
#include <mutex>

#include "engine/core/log.h"
#include "game/app/app_helper.h"
#include "game/base/application.h"
#include "game/camera_input/camera_proccesor.h"
#include "game/characters/world_entry_ports.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/user_authorization.h"
#include "game/progression/player_entity.h"
#include "game/ui/windows/lobby_operations.h"
#include "game/ui/windows/login_services.h"

namespace tharnvale {

namespace {

using engine::Log;

RealtimeDbProcessor& Db() {
    return Singleton<RealtimeDbProcessor>::Current();
}

void Post(engine::Action<> action) {
    IApplication::Current().DeferredInvoke(std::move(action));
}

// Shared by both: where the records are, and the online list last loaded.
struct Records {
    bool offline = true;
    std::vector<LobbyCharacter> onlineList;
};
Records& records() {
    static Records r;
    return r;
}

// The count, answered on the main thread. Online, the list comes with it, so the lobby that
// follows shows exactly the characters counted.
void CountCharacters(engine::Action<int> count) {
    if (records().offline) {
        PlayerEntity::LocalData().CheckCountOfCharacters(
            [count](int64_t n) { Post([count, n] { count(static_cast<int>(n)); }); });
        return;
    }
    Db().UploadCharList([count](const AccountCharacterList& list) {
        std::vector<LobbyCharacter> characters;
        const size_t n = std::min(list.names.size(), list.keys.size());
        for (size_t i = 0; i < n; ++i) characters.push_back({list.names[i], list.keys[i]});
        Post([count, characters = std::move(characters)] {
            records().onlineList = characters;
            count(static_cast<int>(characters.size()));
        });
    });
}

class GameLoginServices final : public ILoginServices {
public:
    void Init(engine::Action<> ready) override { Db().Init(std::move(ready)); }
    void Offline() override { Db().Offline(); }
    void StartWithCheckOfReg(engine::Action<> ready) override {
        Db().StartWithCheckOfReg(std::move(ready));
    }
    void CheckVersion(engine::Action<bool> accepted) override {
        Singleton<AppHelper>::Current().CheckVersion(std::move(accepted));
    }
    void SetOffline(bool offline) override { records().offline = offline; }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        CountCharacters(std::move(count));
    }
    void LoadPlayerLocalData() override { PlayerEntity::LoadPlayerLocalData(); }

    void SetGuidAsGuest(bool ignoreGen) override { UserAuthorization::SetGuidAsGuest(ignoreGen); }
    void ConnectFb(engine::Action<bool> connected, engine::Action<bool> authorised,
                   engine::Action<const UserIcon&> picture, engine::Component& host) override {
        UserAuthorization::ConnectFb(std::move(connected), std::move(authorised),
                                     std::move(picture), host);
    }
    void ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authorised,
                    engine::Component& host) override {
        UserAuthorization::ConnectGPC(std::move(connected), std::move(authorised), host);
    }
    void FBDropConnect(engine::Component& host) override { UserAuthorization::FBDropConnect(host); }
    void GPCDropConnect(engine::Component& host) override {
        UserAuthorization::GPCDropConnect(host);
    }
    void SocialLogout() override { UserAuthorization::SocialLogout(); }
    void GPCLogout() override { UserAuthorization::GPCLogout(); }
    void CheckCurrentFBIDLink(engine::Action<bool> wantResolve) override {
        UserAuthorization::CheckCurrentFBIDLink(std::move(wantResolve));
    }
    void CheckCurrentGPCLink(engine::Action<bool> wantResolve) override {
        UserAuthorization::CheckCurrentGPCLink(std::move(wantResolve));
    }
    void SetFBAsCurrent(engine::Action<> ready) override {
        UserAuthorization::SetFBAsCurrent(std::move(ready));
    }
    void SetGPCAsCurrent(engine::Action<> ready) override {
        UserAuthorization::SetGPCAsCurrent(std::move(ready));
    }
    void FBOverWriteFromGuest(engine::Action<> ready) override {
        UserAuthorization::FBOverWriteFromGuest(std::move(ready));
    }
    void GPCOverWriteFromGuest(engine::Action<> ready) override {
        UserAuthorization::GPCOverWriteFromGuest(std::move(ready));
    }
};

class GameLobbyOperations final : public ILobbyOperations {
public:
    std::vector<LobbyCharacter> GetNameGUIDOfCharacters() override {
        std::vector<LobbyCharacter> list;
        if (records().offline) {
            const CharacterListing listing = PlayerEntity::LocalData().UploadCharList();
            const size_t n = std::min(listing.names.size(), listing.keys.size());
            for (size_t i = 0; i < n; ++i) list.push_back({listing.names[i], listing.keys[i]});
        } else {
            list = records().onlineList;
        }
        // The lobby state selects the first character once the list is shown.
        const std::string& current = PlayerEntity::CurrentCharacter.GUID;
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const LobbyCharacter& c) { return c.guid == current; });
        if (!listed && !list.empty()) Select(list.front());
        return list;
    }
    std::string GetCurrentCharacterName() override { return PlayerEntity::CurrentCharacter.Name; }
    std::string MainCharacterGUID() override { return PlayerEntity::MainCharacterGUID(); }
    void SelectCharacterByGuid(const std::string& guid) override {
        for (const LobbyCharacter& c : GetNameGUIDOfCharacters())
            if (c.guid == guid) return Select(c);
        Log::Warning("Lobby: no listed character '" + guid + "' to select");
    }

    void GetPosition(engine::Action<int, const std::string&> answer) override {
        const std::string guid = MainCharacterGUID();
        auto deliver = [answer](int scene, const std::string& position) {
            Post([answer, scene, position] { answer(scene, position); });
        };
        if (records().offline)
            PlayerEntity::LocalData().GetPosition(guid, deliver);
        else
            Db().GetPosition(guid, deliver);
    }
    void SetActiveScene(int scene) override { WorldEntryLinks::Progress().SetActiveScene(scene); }
    void GetLastCheckPoint(const std::string& guid, engine::Action<int> answer) override {
        auto deliver = [answer](int v) { Post([answer, v] { answer(v); }); };
        if (records().offline)
            PlayerEntity::LocalData().GetLastCheckPoint(guid, deliver);
        else
            Db().GetLastCheckPoint(guid, deliver);
    }
    void SetLastCheckPoint(int key) override {
        Log::Info("[stand-in] PlayerEntityOperator.lstCheckPoint = " + std::to_string(key));
    }
    void CheckProgress(const std::string& guid, engine::Action<int> answer) override {
        auto deliver = [answer](int v) { Post([answer, v] { answer(v); }); };
        if (records().offline)
            PlayerEntity::LocalData().CheckProgress(guid, deliver);
        else
            Db().CheckProgress(guid, deliver);
    }
    void SetProgress(int progress) override {
        Log::Info("[stand-in] PlayerEntityOperator.Progress = " + std::to_string(progress));
    }
    void InsertPosition(const std::string& position) override {
        Log::Info("[stand-in] EntityManager.InsertPosition(" + position + ")");
    }
    void DeleteCharacter(const std::string& guid, engine::Action<> done) override {
        if (!records().offline) {
            Db().DeleteCharacter(guid, [done] { Post(done); });
            return;
        }
        PlayerEntity::LocalData().DeleteCharacter(guid);
        PlayerEntity::SavePlayerLocalData();
        Post(std::move(done));
    }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        CountCharacters(std::move(count));
    }
    void DisableCamera() override { Singleton<CameraProccesor>::Current().Disable(); }

private:
    static void Select(const LobbyCharacter& c) {
        PlayerEntity::CurrentCharacter.GUID = c.guid;
        PlayerEntity::CurrentCharacter.Name = c.name;
        Log::Info("Lobby: selected '" + c.name + "'");
    }
};

}  // namespace

void InstallUIServiceLinks() {
    static GameLoginServices login;
    static GameLobbyOperations lobby;
    ILoginServices::Set(&login);
    ILobbyOperations::Set(&lobby);
}

bool UILinksOffline() {
    return records().offline;
}

}  // namespace tharnvale
