/*
 * Carries the game's account, link and version operations to a tree database through one lazily
 * made client. Calls start an operation on that client, whose answers arrive on its worker thread;
 * most are then posted to the main thread, while a few hand the answer on directly. A failed
 * operation usually goes through Failed, which requests the disconnected state instead of calling
 * back. Credentials are remembered apart from the client, so a new client proves them again.
 */
#include "game/online/realtime_db_processor.h"

#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/base/sh.h"
#include "game/online/db_reading.h"
#include "game/online/online_database.h"
#include "game/online/user_authorization.h"

namespace tharnvale {

using engine::db::DbStatus;
using engine::db::Snapshot;
using namespace db_reading;

RealtimeDbProcessor::RealtimeDbProcessor() = default;

RealtimeDbProcessor::~RealtimeDbProcessor() {
    // Unregisters only itself, so that destroying an old instance cannot remove another one
    // registered since. OnDestroy makes the same test, so running both is harmless.
    if (IPlayerSaveOnline::Current() == this) IPlayerSaveOnline::SetCurrent(nullptr);
}

void RealtimeDbProcessor::Awake() {
    // Its answers arrive on worker threads, which reach it only through the cached instance.
    Singleton<RealtimeDbProcessor>::Current();
    IPlayerSaveOnline::SetCurrent(this);
}

void RealtimeDbProcessor::OnDestroy() {
    if (IPlayerSaveOnline::Current() == this) IPlayerSaveOnline::SetCurrent(nullptr);
    // Joins the worker, so that no answer reaches this object after it is gone.
    client_.reset();
    inited_ = false;
}

// Takes effect at the next Client() call, which builds a client on the new back end. The old
// client goes first, and clearing inited_ makes the next Init go online again. Listed credentials
// stay and are proved on the new client; refused ones stay refused.
void RealtimeDbProcessor::SetDatabase(std::shared_ptr<engine::db::ITreeBackend> backend,
                                      engine::db::ClientOptions options) {
    client_.reset();
    inited_ = false;
    backend_ = std::move(backend);
    clientOptions_ = options;
}

// Returns the existing client or makes one, opening the run's database only if no back end was
// set. A failed open leaves backend_ null, so the next call tries again. Callers must handle null.
engine::db::TreeClient* RealtimeDbProcessor::Client() {
    if (client_) return client_.get();
    if (!backend_) {
        std::string error, where;
        backend_ = OpenRunDatabase(&error, &where);
        if (!backend_) {
            engine::Log::Error("Database: " + error);
            return nullptr;
        }
        engine::Log::Info("Database: " + where);
    }
    client_ = std::make_unique<engine::db::TreeClient>(backend_, clientOptions_);
    // The proofs are issued before the client is handed out, so they precede the caller's first
    // read or write.
    for (const engine::db::Credential& credential : credentials_) ProveOn(*client_, credential);
    return client_.get();
}

void RealtimeDbProcessor::Post(engine::Action<> action) {
    // On the worker: never a lookup of the application object, and dropped once it is gone.
    IApplication::Post(std::move(action));
}

// Callable from the worker: only the log line is written at once, while the state change waits in
// the main-thread queue.
void RealtimeDbProcessor::RequestDisconnect(const std::string& why) {
    engine::Log::Error("Database: " + why);
    Post([] { IApplication::Current().AddNextState(GameStates::DisconnectState, false); });
}

// True means the failure is already logged and the disconnect requested, so a caller has only to
// return without calling its completion.
bool RealtimeDbProcessor::Failed(const DbStatus& status, const std::string& what) {
    if (status.ok()) return false;
    RequestDisconnect(what + " failed: " + status.ToString());
    return true;
}

bool RealtimeDbProcessor::Refuse(const std::string& id, const char* what) {
    // The id may be anything a peer sent; only its length goes to the log.
    engine::Log::Error(std::string("Database: refused a malformed ") + what + " (" +
                       std::to_string(id.size()) + " bytes); nothing read or written");
    return false;
}

bool RealtimeDbProcessor::CheckGuid(const std::string& id, const char* what) {
    // Refuse returns false, so the expression yields the check's own result and logs only when the
    // check fails.
    return IsGuidText(id) || Refuse(id, what);
}

bool RealtimeDbProcessor::CheckKey(const std::string& id, const char* what) {
    return IsKeyText(id) || Refuse(id, what);
}

// The callback runs inside this call when already initialised, but later from the queue on the
// first success. Callers must therefore cope with both orders. Without a client it never runs.
void RealtimeDbProcessor::Init(engine::Action<> rdy) {
    if (inited_) {
        rdy();
        return;
    }
    engine::db::TreeClient* client = Client();
    if (!client) {
        RequestDisconnect("cannot connect");
        return;
    }
    client->GoOnline();
    // Records that going online was requested here, not that a connection has been confirmed.
    inited_ = true;
    Post(std::move(rdy));
}

void RealtimeDbProcessor::Offline() {
    if (!client_ || !inited_) return;
    client_->GoOffline();
    // Lets the next Init call GoOnline again on the same client, which is kept.
    inited_ = false;
}

void RealtimeDbProcessor::Disconnect() {
    if (client_) client_->GoOffline();
}

namespace {

// Leaves the secret out on purpose of the comparison: Prove compares secrets separately to tell a
// repeat from a changed secret.
bool SameIdentity(const engine::db::Credential& a, const engine::db::Credential& b) {
    return a.identity == b.identity && a.id == b.id;
}

}  // namespace

// A credential refused earlier is dropped, and one already listed is not sent twice. The same
// identity with a new secret passes both loops: it replaces the listed entry and is proved.
void RealtimeDbProcessor::Prove(const engine::db::Credential& credential) {
    for (const engine::db::Credential& refused : refused_) {
        if (SameIdentity(refused, credential) && refused.secret == credential.secret) {
            engine::Log::Warning("Database: " + credential.identity + " " + credential.id +
                                 " was refused before; not proved again");
            return;
        }
    }
    for (const engine::db::Credential& listed : credentials_)
        if (SameIdentity(listed, credential) && listed.secret == credential.secret)
            return;  // proved already on this client, or when it connects
    // Removing the old entry first keeps one secret per identity and id, so a later client does
    // not prove an outdated one.
    std::erase_if(credentials_, [&](const auto& c) { return SameIdentity(c, credential); });
    credentials_.push_back(credential);
    if (!client_) return;  // proved when the client connects
    ProveOn(*client_, credential);
}

void RealtimeDbProcessor::ProveOn(engine::db::TreeClient& client,
                                  const engine::db::Credential& credential) {
    client.Prove(credential, [credential](const DbStatus& s) {
        const bool refused = s.error == engine::db::DbError::BadCredential;
        // The order matters: Failed must run for every answer, because it requests the disconnect.
        // Only a failure with BadCredential goes on to be recorded as a refusal; a lost connection
        // leaves the credential listed for the next client.
        if (!Failed(s, "proof of " + credential.identity + " " + credential.id) || !refused) return;
        // The refusal is recorded on the main thread, as this answer runs on the worker and the
        // lists have no lock.
        Post([credential] { Singleton<RealtimeDbProcessor>::Current().OnRefused(credential); });
    });
}

// Moving the credential to refused_ keeps later clients from proving it and makes Prove skip it
// until its secret changes.
void RealtimeDbProcessor::OnRefused(const engine::db::Credential& credential) {
    std::erase_if(credentials_, [&](const auto& c) { return SameIdentity(c, credential); });
    refused_.push_back(credential);
    refusal_ = "The online service refused this device's " +
               std::string(credential.identity == engine::db::kAccountIdentity
                               ? "account"
                               : credential.identity + " sign-in") +
               ". Play offline or sign in another way.";
}

std::optional<std::string> RealtimeDbProcessor::TakeRefusal() {
    // Hands the message over once; further calls return nothing until another refusal.
    return std::exchange(refusal_, std::nullopt);
}

void RealtimeDbProcessor::FailConnection(engine::Action<> action) {
    action = nullptr;  // released, never run
    // Reaches the same state as RequestDisconnect, but writes no log line.
    Post([] { IApplication::Current().AddNextState(GameStates::DisconnectState, false); });
}

// A failed read never calls version. An absent node does, with 0, so the caller can tell a missing
// version only as 0.
void RealtimeDbProcessor::CheckVersion(engine::Action<int> version) {
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database for the version check");
    const std::string path(SH::NetRootPath::ProjectVersion);
    client->Get(path, [version, path](const DbStatus& s, const Snapshot& node) {
        if (Failed(s, "read " + path)) return;
        int v = 0;
        // For example, a stored 900 goes through ReadInt, 9.5 logs the warning and stays 0, and an
        // absent node or an object stays 0 without a warning.
        if (node.exists() && !node.value().is_object()) {
            // A float or a text that is not an integer is no version this build knows.
            if (node.value().is_number_integer() || node.value().is_string())
                v = ReadInt(node, path, 0);
            else
                engine::Log::Warning("Stored data version '" + engine::DumpJsonText(node.value()) +
                                     "' is not an integer; read as 0");
        }
        Post([version, v] { version(v); });
    });
}

// The completion runs directly on the client's thread, so callers must post their own work. A
// failed read counts as false, just like an absent account. A malformed id or a missing client
// means no call at all.
void RealtimeDbProcessor::ChekOrReg(const std::string& newguid, engine::Action<bool> completed) {
    if (!CheckGuid(newguid, "account id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    client->Get(AccountPath(newguid), [completed](const DbStatus& s, const Snapshot& node) {
        completed(s.ok() && node.exists());
    });
}

void RealtimeDbProcessor::RegistrationNewAccountFromGUID(const std::string& newguid,
                                                         engine::Action<> completed) {
    if (!CheckGuid(newguid, "account id")) return;
    engine::db::TreeClient* client = Client();
    if (!client) return RequestDisconnect("no database");
    // Registering writes just the reserved slot under the account: that one child makes the
    // account node exist, which is what ChekOrReg tests. CheckCountOfCharacters leaves the slot
    // out.
    const std::string path = AccountPath(newguid, std::string(SH::NetRootPath::AccProtector) + "/" +
                                                      std::string(SH::NetRootPath::Reserved));
    client->Set(path, std::string(SH::NetRootPath::Reserved), [completed, path](const DbStatus& s) {
        if (Failed(s, "registration")) return;
        completed();
    });
}

void RealtimeDbProcessor::StartWithCheckOfReg(engine::Action<> rdy) {
    // The id is copied, so the check and the registration use the same account even if CurrentGUID
    // changes between them.
    const std::string account = UserAuthorization::CurrentGUID;
    ChekOrReg(account, [account, rdy](bool exists) {
        if (exists) return Post(rdy);
        // The registration starts from the main thread: this completion runs on the worker.
        Post([account, rdy] {
            Singleton<RealtimeDbProcessor>::Current().RegistrationNewAccountFromGUID(
                account, [rdy] { Post(rdy); });
        });
    });
}

namespace {

std::string LinkPath(std::string_view root, const std::string& id) {
    return std::string(root) + "/" + id;
}

}  // namespace

// The external user's id becomes the key and the account its value, so one user links to one
// account and a second write replaces the first. Both ids are checked before the path is built.
void RealtimeDbProcessor::SetLink(std::string_view root, const char* what,
                                  const std::string& account, const std::string& userId,
                                  engine::Action<> setted) {
    if (!CheckKey(userId, what) || !CheckGuid(account, "account id")) return;
    if (auto* client = Client())
        client->Set(LinkPath(root, userId), account,
                    [setted, what = std::string(what)](const DbStatus& s) {
                        if (!Failed(s, what + " link write")) Post(setted);
                    });
}

void RealtimeDbProcessor::GetLink(std::string_view root, const char* what,
                                  const std::string& userId,
                                  engine::Action<const std::string&> res) {
    if (!CheckKey(userId, what)) return;
    const std::string path = LinkPath(root, userId);
    if (auto* client = Client())
        client->Get(path,
                    [res, path, what = std::string(what)](const DbStatus& s, const Snapshot& node) {
                        if (Failed(s, what + " link read")) return;
                        // The text is copied out of the node because the posted action runs after
                        // this answer has ended. A missing link is delivered as an empty string.
                        std::string linked = ReadText(node, path, "");
                        Post([res, linked] { res(linked); });
                    });
}

void RealtimeDbProcessor::SetFBLinkerGuestID(const std::string& currentGUID,
                                             const std::string& fBLinkerID,
                                             engine::Action<> setted) {
    SetLink(SH::NetRootPath::FBLinkers, "social-network user", currentGUID, fBLinkerID,
            std::move(setted));
}

void RealtimeDbProcessor::GetFBLinker(const std::string& fBLinkerID,
                                      engine::Action<const std::string&> res) {
    GetLink(SH::NetRootPath::FBLinkers, "social-network user", fBLinkerID, std::move(res));
}

void RealtimeDbProcessor::SetGPCLinkerGuestID(const std::string& currentGUID,
                                              const std::string& GPClinker,
                                              engine::Action<> setted) {
    SetLink(SH::NetRootPath::GPCLinkers, "game-services user", currentGUID, GPClinker,
            std::move(setted));
}

void RealtimeDbProcessor::GetGPCLinker(const std::string& gpcLinker,
                                       engine::Action<const std::string&> res) {
    GetLink(SH::NetRootPath::GPCLinkers, "game-services user", gpcLinker, std::move(res));
}

void RealtimeDbProcessor::CheckCountOfCharacters(engine::Action<int64_t> count) {
    const std::string account = UserAuthorization::CurrentGUID;
    if (!CheckGuid(account, "account id")) return;
    const std::string path = AccountPath(account, SH::NetRootPath::AccProtector);
    if (auto* client = Client())
        client->Get(path, [count](const DbStatus& s, const Snapshot& node) {
            if (Failed(s, "character count")) return;
            // Every child but the reserved slot is a character, whether or not the slot is there.
            int64_t n = 0;
            // An account with the reserved slot and two characters gives 2, and one with no
            // children gives 0.
            for (const Snapshot& child : node.Children())
                if (child.key() != SH::NetRootPath::Reserved) ++n;
            Post([count, n] { count(n); });
        });
}

// Reports every outcome to done, including a missing client, which it answers at once on the
// caller's thread. Answers from the client are neither posted nor passed to Failed, so a denied
// read does not disconnect the game, and a caller may block the main thread while waiting.
void RealtimeDbProcessor::ReadPath(const std::string& path, engine::db::TreeClient::ReadDone done) {
    engine::db::TreeClient* client = Client();
    if (!client)
        return done(DbStatus::Fail(engine::db::DbError::Offline, "no database"), Snapshot());
    client->Get(path, std::move(done));
}

void RealtimeDbProcessor::RoomTicket(const std::string& guid,
                                     engine::db::TreeClient::ReadDone done) {
    engine::db::TreeClient* client = Client();
    if (!client)
        return done(DbStatus::Fail(engine::db::DbError::Offline, "no database"), Snapshot());
    // The ticket is asked for under the account current at this moment. As in ReadPath, done
    // receives failures too and must not assume the main thread.
    client->RoomTicket(UserAuthorization::CurrentGUID, guid, std::move(done));
}

ENGINE_COMPONENT(RealtimeDbProcessor);

}  // namespace tharnvale
