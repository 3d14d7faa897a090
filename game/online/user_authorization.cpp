/*
 * Signs the player in through the social network or the game services and settles which account
 * id, CurrentGUID, the run plays under. A connect call starts a routine on the host component; it
 * waits for the service, records the external user's id and proves that identity to the database
 * before reporting success. CheckLink then compares the account linked to that user with
 * CurrentGUID, and either settles the matter or asks for a choice, which SetAsCurrent or OverWrite
 * carries out. The state is static and shared, and the link calls need the user id a finished
 * sign-in has recorded.
 */
#include "game/online/user_authorization.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/core/text/guid.h"
#include "engine/store/prefs.h"
#include "game/base/application.h"
#include "game/base/sh.h"
#include "game/online/db_reading.h"
#include "game/online/realtime_db_processor.h"

namespace tharnvale {
namespace {

constexpr std::size_t kSecretBytes = 32;

engine::services::SignInServices& Services() {
    return engine::Engine::Current().System<engine::services::SignInServices>();
}

// This profile's stored settings, a handle of its own beside the progression's.
engine::Prefs* Settings() {
    // The directory the cached handle was opened for; comparing it with the current one shows when
    // the handle is out of date.
    static std::string profile;
    static std::unique_ptr<engine::Prefs> prefs;
    const engine::Engine* engine = engine::Engine::CurrentOrNull();
    const std::string now = engine ? engine->options().profileDir : "";
    // Without an engine or a profile directory there is nowhere to store anything. SetGuidAsGuest
    // can still make an account then, but its id and secret are not kept.
    if (now.empty()) return nullptr;
    // A changed directory replaces the handle and destroys the old one, so a pointer returned
    // earlier must not be kept across such a change. An open that gave null is tried again on the
    // next call.
    if (!prefs || profile != now) {
        prefs = engine::Prefs::Open(now);
        profile = now;
    }
    return prefs.get();
}

RealtimeDbProcessor& Db() {
    return Singleton<RealtimeDbProcessor>::Current();
}

void ProveAccount(const std::string& account, const std::string& secret) {
    Db().Prove({engine::db::kAccountIdentity, account, secret});
}

// A new account id, claimed with a fresh secret for this run's sessions.
std::string NewAccount(std::string* secret) {
    const std::string account = engine::Guid::NewGuid().ToString();
    *secret = engine::SecureRandomHex(kSecretBytes);
    // Prove is called before the id is handed back, so the database calls a caller makes for this
    // account come after its claim.
    ProveAccount(account, *secret);
    return account;
}

}  // namespace

// Holds what differs between the two sign-ins, so the link logic is written once. The user id is
// fetched through a function because it is known only after sign-in. The setter takes the account
// first and the user id second; both are plain strings, so a swap would compile.
struct UserAuthorization::Provider {
    const char* identity;
    std::string (*userId)();
    void (RealtimeDbProcessor::*get)(const std::string&, engine::Action<const std::string&>);
    void (RealtimeDbProcessor::*set)(const std::string&, const std::string&, engine::Action<>);
};

namespace {

// Both providers live as long as the program, which is why CheckLink's callbacks may capture them
// by reference. A social user not yet known reads as empty text.
const UserAuthorization::Provider kSocial{
    "FB", [] { return UserAuthorization::FBLinkerID.value_or(""); },
    &RealtimeDbProcessor::GetFBLinker, &RealtimeDbProcessor::SetFBLinkerGuestID};
const UserAuthorization::Provider kServices{"GPC", [] { return UserAuthorization::gettedGPCId; },
                                            &RealtimeDbProcessor::GetGPCLinker,
                                            &RealtimeDbProcessor::SetGPCLinkerGuestID};

}  // namespace

void UserAuthorization::SetGuidAsGuest(bool ignoreGen) {
    engine::Prefs* settings = Settings();
    const std::string idKey(SH::NetworkString::AccountKeyNETGUID);
    const std::string secretKey(SH::NetworkString::AccountKeySecret);
    // The id key alone decides that a guest account exists. One without a usable secret still
    // becomes the account in use and is not replaced by a new one.
    if (settings && settings->HasKey(idKey)) {
        CurrentGUID = settings->GetString(idKey);
        const std::string secret = settings->GetString(secretKey);
        if (db_reading::IsGuidText(CurrentGUID) && !secret.empty())
            ProveAccount(CurrentGUID, secret);
        else
            engine::Log::Error("Stored guest account is incomplete; the database will refuse it");
        return;
    }
    // CurrentGUID keeps whatever it held here, possibly nothing; CheckLink treats an empty one as
    // no account in use.
    if (ignoreGen) return;
    std::string secret;
    CurrentGUID = NewAccount(&secret);
    if (settings) {
        // The secret first: an id without its secret could never be proved again.
        settings->SetString(secretKey, secret);
        settings->SetString(idKey, CurrentGUID);
    }
}

// ---- Social network ----

engine::Routine UserAuthorization::SocialRoutine(engine::Action<bool> Authorized) {
    engine::services::SignInServices& sdk = Services();
    co_await engine::Until([&sdk] { return sdk.SocialInitialized(); });
    sdk.SocialActivateApp();
    // Shared end of a fresh login and an existing session. The id is recorded and proved before
    // Authorized runs, so a link check started from that callback finds both done. Authorized is
    // captured by value because the answers can arrive after the routine has finished.
    auto known = [Authorized](const std::string& userId) {
        FBLinkerID = userId;
        Db().Prove({kSocial.identity, userId, Services().social().secret});
        Authorized(true);
        // Asked for after Authorized, so signing in does not wait for the picture. The 128 by 128
        // size matches the UserIcon defaults.
        Services().SocialGraphGet("/me/picture?type=square&height=128&width=128",
                                  [](const engine::services::GraphResult& answer) {
                                      // An answer without a picture is skipped.
                                      if (!answer.texture || !UserIconAction) return;
                                      UserIconAction(UserIcon{answer.texture});
                                  });
    };
    // The login dialog is needed only without a session; with one, just the user's id is asked
    // for.
    if (!sdk.SocialLoggedIn()) {
        sdk.SocialLogIn({"email"},
                        [known, Authorized](const engine::services::LoginResult& result) {
                            if (result.cancelled || !result.error.empty()) return Authorized(false);
                            // Stopping the routine does not withdraw a login already under way, so
                            // the action cleared by FBDropConnect serves as the sign that nobody
                            // is waiting. A connect therefore needs a non-empty icon action to
                            // succeed.
                            if (!UserIconAction) return;  // dropped meanwhile
                            auto it = result.dictionary.find("user_id");
                            if (it == result.dictionary.end()) return Authorized(false);
                            known(it->second);
                        });
    } else if (UserIconAction) {
        sdk.SocialGraphGet("/me?fields=id", [known](const engine::services::GraphResult& answer) {
            auto it = answer.dictionary.find("id");
            if (it != answer.dictionary.end()) known(it->second);
        });
    }
}

void UserAuthorization::ConnectFb(engine::Action<bool> connected, engine::Action<bool> Authorized,
                                  engine::Action<const UserIcon&> UserIcon,
                                  engine::Component& host) {
    // Initialization may finish after the host is gone, so the callback holds a checked reference
    // instead of the bare one.
    engine::Ref<engine::Component> hostRef(&host);
    auto start = [connected, Authorized, UserIcon, hostRef] {
        if (!Services().SocialInitialized()) {
            connected(false);
            engine::Log::Info("couldnt initialize");
            return;
        }
        // Called before the host is looked up, so a host destroyed by this callback is noticed
        // below.
        connected(true);
        engine::Component* h = hostRef.get();
        if (!h) return;
        // Both sign-ins store their routine in authRoutine; the earlier one is stopped before its
        // handle is overwritten.
        h->StopRoutine(authRoutine);
        // Must be set before the routine starts, because the routine reads it to tell whether the
        // connect is still wanted.
        UserIconAction = UserIcon;
        authRoutine = h->StartRoutine(SocialRoutine(Authorized));
    };
    // The same function serves as the completion callback, and its own test turns a failed
    // initialization into connected(false).
    if (!Services().SocialInitialized())
        Services().SocialInit(start);
    else
        start();
}

void UserAuthorization::FBDropConnect(engine::Component& host) {
    host.StopRoutine(authRoutine);
    UserIconAction = nullptr;
}

void UserAuthorization::SocialLogout() {
    // Only the service's session ends here; FBLinkerID and CurrentGUID are left as they are.
    if (Services().SocialInitialized()) Services().SocialLogOut();
}

// ---- Game services ----

engine::Routine UserAuthorization::ServicesRoutine(engine::Action<bool> authoprized) {
    engine::services::SignInServices& sdk = Services();
    co_await engine::Until([&sdk] { return sdk.ServicesAuthenticated(); });
    gettedGPCId = sdk.ServicesUserId();
    // Comes before the callback, so a link check made from it follows the proof of this identity.
    Db().Prove({kServices.identity, gettedGPCId, sdk.services().secret});
    authoprized(true);
    co_await engine::NextFrame();
}

void UserAuthorization::ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authoprized,
                                   engine::Component& host) {
    wantConnect = true;
    engine::Ref<engine::Component> hostRef(&host);
    Services().ServicesAuthenticate([connected, authoprized, hostRef](bool success) {
        if (success)
            if (engine::Component* h = hostRef.get()) {
                h->StopRoutine(authRoutine);
                authRoutine = h->StartRoutine(ServicesRoutine(authoprized));
            }
        // Reported after the routine has been started, the reverse of ConnectFb, so callers should
        // not count on hearing this before authoprized. With the host gone, success is still
        // reported but no routine runs.
        connected(success);
    });
}

void UserAuthorization::GPCDropConnect(engine::Component& host) {
    wantConnect = false;
    host.StopRoutine(authRoutine);
}

void UserAuthorization::GPCLogout() {
    wantConnect = false;
    if (Services().ServicesAuthenticated()) Services().ServicesSignOut();
}

// ---- Links ----

void UserAuthorization::CheckLink(const Provider& provider, engine::Action<bool> wantResolve) {
    // Kept as a copy so the link is written for the user who was asked about, even if the
    // signed-in user changes before the answer.
    const std::string user = provider.userId();
    (Db().*provider.get)(user, [&provider, user, wantResolve](const std::string& linked) {
        const std::string current = CurrentGUID;
        // The cases, as linked account and account in use: none and none makes an account and
        // links it; none and A links the user to A; A and A needs nothing; B and A asks the
        // player; B and none takes B.
        if (linked.empty() && current.empty()) {
            // A new account, reachable from now on through the link only.
            std::string secret;
            CurrentGUID = NewAccount(&secret);
            const std::string account = CurrentGUID;
            // The link is written only once the registration has reported back, and wantResolve
            // only after the link is set.
            Db().RegistrationNewAccountFromGUID(account, [&provider, user, account, wantResolve] {
                IApplication::Post([&provider, user, account, wantResolve] {
                    (Db().*provider.set)(account, user, [wantResolve] { wantResolve(false); });
                });
            });
        } else if (linked.empty()) {
            (Db().*provider.set)(current, user, [wantResolve] { wantResolve(false); });
        } else if (linked == current) {
            wantResolve(false);
        } else if (!current.empty()) {
            // Changes nothing yet: the player's choice leads to SetAsCurrent or OverWrite.
            wantResolve(true);
        } else {
            // Holds for this run only, as the guest account in the stored settings is not touched.
            CurrentGUID = linked;
            wantResolve(false);
        }
    });
}

void UserAuthorization::SetAsCurrent(const Provider& provider, engine::Action<> ready) {
    (Db().*provider.get)(provider.userId(), [ready](const std::string& linked) {
        // The link is read afresh and taken as it is, so this belongs after a check that found
        // one.
        CurrentGUID = linked;
        ready();
    });
}

void UserAuthorization::OverWrite(const Provider& provider, engine::Action<> ready) {
    (Db().*provider.set)(CurrentGUID, provider.userId(), ready);
}

void UserAuthorization::CheckCurrentFBIDLink(engine::Action<bool> w) {
    // The six public calls only choose the provider; a change to the link rules belongs in the
    // shared methods above.
    CheckLink(kSocial, std::move(w));
}
void UserAuthorization::CheckCurrentGPCLink(engine::Action<bool> w) {
    CheckLink(kServices, std::move(w));
}
void UserAuthorization::SetFBAsCurrent(engine::Action<> r) {
    SetAsCurrent(kSocial, std::move(r));
}
void UserAuthorization::SetGPCAsCurrent(engine::Action<> r) {
    SetAsCurrent(kServices, std::move(r));
}
void UserAuthorization::FBOverWriteFromGuest(engine::Action<> r) {
    OverWrite(kSocial, std::move(r));
}
void UserAuthorization::GPCOverWriteFromGuest(engine::Action<> r) {
    OverWrite(kServices, std::move(r));
}

}  // namespace tharnvale
