#pragma once
// The game's one client of the realtime database: a scene singleton over a tree client of
// the embedded store (or any back end given with SetDatabase).
//
// Threads. Operations are started on the main thread. Answers arrive on the database
// client's worker thread; each operation says whether it hands its result to the callback
// there ("continuation": the caller posts it before touching the game) or posts it to the
// application's main-thread queue ("queue"). A failed operation logs one line and requests
// the disconnected state through the queue; its callback is never called and nothing is
// retried (ChekOrReg alone answers false instead).
//
// Checked input. Ids and keys that go into paths (character ids, account ids, item ids,
// slots, external user ids) are checked first: a bad one is logged, nothing is read or
// written, no callback runs and the client stays online. A stored value of the wrong type,
// an integer text that does not parse or an absent key without a default is one error line
// naming the path and the value, and reads as 0 or "".
//
// Sessions. The database lets this client reach only what it has proved: UserAuthorization
// hands the account's secret (and the external users' ones) to Prove, which goes before
// every later operation, and again whenever the client reconnects.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/db/tree_client.h"
#include "game/base/singleton.h"
#include "game/online/player_save_online.h"

namespace tharnvale {

class RealtimeDbProcessor final : public Singleton<RealtimeDbProcessor>, public IPlayerSaveOnline {
public:
    RealtimeDbProcessor();
    ~RealtimeDbProcessor() override;

    // Replaces the back end (tests, a shared server); the next operation connects to it.
    void SetDatabase(std::shared_ptr<engine::db::ITreeBackend> backend,
                     engine::db::ClientOptions options = {});

    // ---- Connection ----
    // `rdy` at once when connected; else connects and posts `rdy`. A store that cannot be
    // opened is logged and requests the disconnected state.
    void Init(engine::Action<> rdy);
    // Takes the connection offline; the next Init connects again.
    void Offline();
    // Takes the connection offline; `inited` stays set.
    void Disconnect();
    bool inited() const { return inited_; }

    // Proves an identity for this and every later session of the client; a credential
    // already listed is not sent again, and one for a listed identity and id with another
    // secret replaces the listed one. A refused proof is logged
    // (without the secret) and requests the disconnected state once: the credential leaves
    // the list, is never sent again in this run (a later Prove of it is logged and skipped,
    // so returning to the login cannot loop), and its refusal waits in TakeRefusal.
    void Prove(const engine::db::Credential& credential);
    // Main thread. The last refusal of a proof not yet shown (one line for the player), once.
    std::optional<std::string> TakeRefusal();

    // ---- Account level ----
    // Queue: "vr" as an integer, 0 when absent.
    void CheckVersion(engine::Action<int> version);
    // Continuation: whether "AccountsData"/id exists; a failed read answers false.
    void ChekOrReg(const std::string& newguid, engine::Action<bool> completed);
    // Continuation: writes the account's reserved slot.
    void RegistrationNewAccountFromGUID(const std::string& newguid, engine::Action<> completed);
    // Queue: registers the account in use unless it exists, then `rdy`.
    void StartWithCheckOfReg(engine::Action<> rdy);
    // Queue: the link nodes "FB"/id and "GPC"/id; an absent link reads "".
    void SetFBLinkerGuestID(const std::string& currentGUID, const std::string& fBLinkerID,
                            engine::Action<> setted);
    void GetFBLinker(const std::string& fBLinkerID, engine::Action<const std::string&> res);
    void SetGPCLinkerGuestID(const std::string& currentGUID, const std::string& GPClinker,
                             engine::Action<> setted);
    void GetGPCLinker(const std::string& gpcLinker, engine::Action<const std::string&> res);
    // Posts the disconnected-state request; `action` never runs.
    void FailConnection(engine::Action<> action);

    // Reads any path with this session's rights; the answer on the worker (tools, scripts).
    void ReadPath(const std::string& path, engine::db::TreeClient::ReadDone done);
    // A room ticket for the signed-in account's character `guid`; the answer on the worker.
    void RoomTicket(const std::string& guid, engine::db::TreeClient::ReadDone done);

    // The sign-in marker value this client wrote last (for tests and scripts).
    std::string lastMarker() const;

    // ---- IPlayerSaveOnline: the character records ----
    void SetBosses(const std::string& guid, const std::string& v) override;
    void SetKNCP(const std::string& guid, const std::string& v) override;
    void AddSpell(const std::string& guid, const std::string& serialized) override;
    void AttuneSpells(const std::string& guid, const std::string& serialized) override;
    void SetExp(const std::string& guid, int newExp) override;
    void SetGold(const std::string& guid, int newGold) override;
    void SendHealth(const std::string& guid, int hpp) override;
    void SetLCheckPoint(const std::string& guid, int newlstchk) override;
    void SetProgress(const std::string& guid, int newprog) override;
    void SetLvl(const std::string& guid, int newLvl) override;
    void SetFp(const std::string& guid, int newfp) override;
    void ChangeCWESlot(const std::string& guid, int index) override;
    void SendPosition(const std::string& guid, int sceneNumber,
                      const std::string& posString) override;
    void UploadEquiped(const std::string& guid, int slot, const std::string& itemString,
                       Done success) override;
    void UploadInventoryItem(const std::string& guid, const std::string& uid,
                             const std::string& itemString, Done success) override;
    void RemoveFromInventorItem(const std::string& guid, const std::string& uid,
                                Done completed) override;
    void UploadCharacteristics(const std::string& guid, const std::vector<int>& param, int fp,
                               Done completed) override;
    void StoreTrade(const std::string& guid, const TradeChange& change, Done completed) override;
    void Dead(const std::string& guid, int v, Done success) override;
    void CreateCharacter(const std::string& guid, const std::string& charName,
                         const std::string& charWrapData, const Texts& equipedData,
                         const Texts& inv, const std::vector<int>& param, int lvl,
                         const std::vector<int>& learnedSpells, Done completed) override;
    void DeleteCharacter(const std::string& guid, Done completed) override;
    void UploadCharList(engine::Action<const AccountCharacterList&> loaded) override;
    void GetKNCP(const std::string& guid, engine::Action<const std::string&> res) override;
    void GetBosses(const std::string& guid, engine::Action<const std::string&> res) override;
    void GetSpells(const std::string& guid, engine::Action<const std::string&> spells) override;
    void GetAttunedSpells(const std::string& guid,
                          engine::Action<const std::string&> spells) override;
    void GetCharacterName(const std::string& guid,
                          engine::Action<const std::string&> charName) override;
    void GetExpFp(const std::string& guid, engine::Action<int, int> expfp) override;
    void GetCharacterParams(const std::string& guid,
                            engine::Action<int, const std::vector<int>&> params) override;
    void GetLastCheckPoint(const std::string& guid, engine::Action<int> chkpk) override;
    void CheckProgress(const std::string& guid, engine::Action<int> pgst) override;
    void GetGold(const std::string& guid, engine::Action<int> chGold) override;
    void GetCWESlot(const std::string& guid, engine::Action<int> indCWE) override;
    void GetCharacterData(
        const std::string& guid,
        engine::Action<const std::string&, const Texts&, const Texts&> charInfo) override;
    void CheckCountOfCharacters(engine::Action<int64_t> count) override;
    void GetHealth(const std::string& guid, engine::Action<const std::string&> res) override;
    void GetStatusDead(const std::string& guid, engine::Action<int> status) override;
    void GetPosition(const std::string& guid,
                     engine::Action<int, const std::string&> result) override;
    void GetCharacterInventory(const std::string& guid,
                               engine::Action<const Texts&> inventory) override;
    void SubcribeChangeStat(const std::string& guid, RefreshDefRate refreshDefRate) override;
    void UnsubcribeChangeStat(const std::string& guid) override;
    // Continuation: "SharingParams" values in numeric key order; empty when absent.
    void GetCharacterDefence(const std::string& guid,
                             engine::Action<const std::vector<int>&> newDefence);

    // Restarts of one list load after which it gives up.
    static constexpr int kMaxListRestarts = 3;
    static constexpr float kFirstRecordTimeout = 10.0f;  // seconds from the name list
    static constexpr float kNextRecordTimeout = 3.0f;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct ListLoad {
        engine::Action<const AccountCharacterList&> done;
        std::uint64_t generation = 0;  // records of an earlier load are dropped
        int restarts = 0;
        bool collecting = false;
        std::int64_t expected = 0;
        float timeout = kFirstRecordTimeout;
        float currtime = 0;
        AccountCharacterList records;
    };
    struct Subscription {
        std::string guid;
        engine::db::TreeClient::ListenerId listener = 0;
        std::shared_ptr<RefreshDefRate> record;
    };

    engine::db::TreeClient* Client();
    static void RequestDisconnect(const std::string& why);
    static void Post(engine::Action<> action);
    // The failure branch of every operation: logs and requests the disconnected state.
    static bool Failed(const engine::db::DbStatus& status, const std::string& what);
    static bool CheckGuid(const std::string& id, const char* what);
    static bool CheckKey(const std::string& id, const char* what);
    static bool Refuse(const std::string& id, const char* what);
    void SetLink(std::string_view root, const char* what, const std::string& account,
                 const std::string& userId, engine::Action<> setted);
    void GetLink(std::string_view root, const char* what, const std::string& userId,
                 engine::Action<const std::string&> res);
    void ReadKey(const std::string& guid, std::string_view key,
                 std::function<void(const engine::db::Snapshot&)> then);
    void WriteKey(const std::string& guid, std::string_view key, nlohmann::json value,
                  std::function<void()> then = nullptr);
    // The client for an operation on a checked character id; null (logged) otherwise.
    engine::db::TreeClient* CharacterClient(const std::string& guid);
    // On a given client: a completion that asks for more uses the client whose worker runs
    // it, never `client_`, which the main thread may be resetting (the reset joins that
    // worker only after the pointer is cleared).
    static void ReadKeyOn(engine::db::TreeClient& client, const std::string& guid,
                          std::string_view key,
                          std::function<void(const engine::db::Snapshot&)> then);
    static void WriteKeyOn(engine::db::TreeClient& client, const std::string& guid,
                           std::string_view key, nlohmann::json value,
                           std::function<void()> then = nullptr);
    void StartListLoad();
    void OnNameList(std::uint64_t generation, const engine::db::Snapshot& names);
    void CheckListLoad();
    void WatchMarker(engine::db::TreeClient& client, std::uint64_t generation);
    void CloseConnection(engine::db::TreeClient& client, std::uint64_t generation);

    std::shared_ptr<engine::db::ITreeBackend> backend_;
    engine::db::ClientOptions clientOptions_;
    std::unique_ptr<engine::db::TreeClient> client_;
    std::vector<engine::db::Credential> credentials_;  // proved again on each reconnect
    std::vector<engine::db::Credential> refused_;      // never sent again in this run
    std::optional<std::string> refusal_;               // not yet shown
    void ProveOn(engine::db::TreeClient& client, const engine::db::Credential& credential);
    void OnRefused(const engine::db::Credential& credential);
    bool inited_ = false;

    // The running character-list load; main thread only, except the marker under its lock.
    std::unique_ptr<ListLoad> load_;
    mutable std::mutex markerMutex_;
    std::string marker_;
    std::uint64_t markerGeneration_ = 0;
    engine::db::TreeClient::ListenerId markerListener_ = 0;

    std::vector<Subscription> refreshList;
};

}  // namespace tharnvale
