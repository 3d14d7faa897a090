#pragma once
// What the login window and the version pop-up ask of the database client, the sign-ins,
// the version check and the save facade. The application sets the game's own services at
// start-up; tests set fakes. Every answer arrives later on the main thread, never within the
// call.

#include <optional>
#include <string>

#include "engine/core/action.h"
#include "game/online/user_authorization.h"

namespace engine {
class Component;
}

namespace tharnvale {

class ILoginServices {
public:
    virtual ~ILoginServices() = default;

    // Database connection: `ready` once connected (at once when it already is).
    virtual void Init(engine::Action<> ready) = 0;
    virtual void Offline() = 0;
    // Registers the account in use unless it exists.
    virtual void StartWithCheckOfReg(engine::Action<> ready) = 0;
    // Whether the database's data version is one this build accepts.
    virtual void CheckVersion(engine::Action<bool> accepted) = 0;

    // Where the player's records go from now on: the offline store or the database.
    virtual void SetOffline(bool offline) = 0;
    virtual void CheckCountOfCharacters(engine::Action<int> count) = 0;
    // The offline account record, read (or made) once.
    virtual void LoadPlayerLocalData() = 0;

    // Sign-ins.
    virtual void SetGuidAsGuest(bool ignoreGen) = 0;
    // A refusal of a stored sign-in by the database not yet shown to the player, once.
    virtual std::optional<std::string> TakeSignInRefusal() { return std::nullopt; }
    virtual void ConnectFb(engine::Action<bool> connected, engine::Action<bool> authorised,
                           engine::Action<const UserIcon&> picture, engine::Component& host) = 0;
    virtual void ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authorised,
                            engine::Component& host) = 0;
    virtual void FBDropConnect(engine::Component& host) = 0;
    virtual void GPCDropConnect(engine::Component& host) = 0;
    virtual void SocialLogout() = 0;
    virtual void GPCLogout() = 0;
    virtual void CheckCurrentFBIDLink(engine::Action<bool> wantResolve) = 0;
    virtual void CheckCurrentGPCLink(engine::Action<bool> wantResolve) = 0;
    virtual void SetFBAsCurrent(engine::Action<> ready) = 0;
    virtual void SetGPCAsCurrent(engine::Action<> ready) = 0;
    virtual void FBOverWriteFromGuest(engine::Action<> ready) = 0;
    virtual void GPCOverWriteFromGuest(engine::Action<> ready) = 0;

    // The services in use; null until the application sets them (the windows then log
    // each call they cannot make).
    static ILoginServices* Current() { return current_; }
    static void Set(ILoginServices* services) { current_ = services; }

private:
    static inline ILoginServices* current_ = nullptr;
};

}  // namespace tharnvale
