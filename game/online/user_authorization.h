#pragma once
// Who is playing: the account in use, the guest account kept on this device, and the
// social-network and game-services users signed in, with the resolution of their links to
// accounts. All operations and callbacks run on the main thread; the sign-in routines run
// on the host component the login window gives (one routine at a time, shared by both
// sign-ins).
//
// Credentials. An account id alone opens nothing: a guest account is claimed with a random
// 256-bit secret kept beside its id in the stored settings, and each external user proves
// itself with the secret of its stand-in identity. Both go to the database client's Prove
// and are never logged.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/services/sign_in_services.h"

namespace tharnvale {

// The profile picture as the login window shows it: the texture over (0, 0, 128, 128),
// pivot (0, 0), 125 pixels per unit.
struct UserIcon {
    std::shared_ptr<const engine::services::Picture> texture;
    float width = 128, height = 128;
    float pixelsPerUnit = 125;
};

class UserAuthorization {
public:
    static inline engine::RoutineHandle authRoutine;
    static inline engine::Action<const UserIcon&> UserIconAction;
    static inline std::string CurrentGUID;
    static inline std::string gettedGPCId;
    static inline std::optional<std::string> FBLinkerID;
    static inline bool wantConnect = false;

    // The cached guest account becomes the account in use; without one, and with
    // `ignoreGen` false, a new one is made, claimed and cached.
    static void SetGuidAsGuest(bool ignoreGen);

    static void ConnectFb(engine::Action<bool> connected, engine::Action<bool> Authorized,
                          engine::Action<const UserIcon&> UserIcon, engine::Component& host);
    static void FBDropConnect(engine::Component& host);
    static void SocialLogout();
    static void ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authoprized,
                           engine::Component& host);
    static void GPCDropConnect(engine::Component& host);
    static void GPCLogout();

    // `wantResolve` true when the external user is linked to another account than the one
    // in use and the player must choose.
    static void CheckCurrentFBIDLink(engine::Action<bool> wantResolve);
    static void CheckCurrentGPCLink(engine::Action<bool> wantResolve);
    // "Load Save": the linked account becomes the account in use.
    static void SetFBAsCurrent(engine::Action<> ready);
    static void SetGPCAsCurrent(engine::Action<> ready);
    // "Overwrite": the external user's link moves to the account in use.
    static void FBOverWriteFromGuest(engine::Action<> ready);
    static void GPCOverWriteFromGuest(engine::Action<> ready);

    // One external sign-in's link operations (defined with them).
    struct Provider;

private:
    static void CheckLink(const Provider& provider, engine::Action<bool> wantResolve);
    static void SetAsCurrent(const Provider& provider, engine::Action<> ready);
    static void OverWrite(const Provider& provider, engine::Action<> ready);
    static engine::Routine SocialRoutine(engine::Action<bool> Authorized);
    static engine::Routine ServicesRoutine(engine::Action<bool> authoprized);
};

}  // namespace tharnvale
