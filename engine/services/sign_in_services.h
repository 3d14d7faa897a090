#pragma once
// Stand-ins of the social network's and the game services' sign-in, set per profile in
// "<profile>/signin.json":
//
//   { "social":       { "userId": "u-1", "secret": "<64 hex digits>", "outcome": "success",
//                       "delay": 0.5, "picture": true },
//     "gameServices": { "userId": "g-1", "secret": "...", "outcome": "error", "delay": 0 } }
//
// outcome: "success", "cancel", "error", or for the social network "uninitialised" (its
// initialisation fails). delay: seconds of game time before each answer. A missing section
// gets a fresh identity (a random user id and secret, written back to the file), so every
// profile is its own user; two profiles given the same user id and secret are one user.
// The secret is what proves the user to the database (as a real service's signed token
// would); it is never logged. A file that cannot be read is one error line and the
// stand-ins answer "error".
//
// Every answer comes on the main thread, in a later frame, after the delay.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine::services {

// A square RGBA picture, as a profile picture answer carries it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

enum class SignInOutcome { Success, Cancel, Error, Uninitialised };

struct SignInIdentity {
    std::string userId;
    std::string secret;
    SignInOutcome outcome = SignInOutcome::Success;
    float delay = 0;
    bool picture = true;
};

struct LoginResult {
    bool cancelled = false;
    std::string error;
    std::map<std::string, std::string> dictionary;  // "user_id"
};

struct GraphResult {
    std::string error;
    std::map<std::string, std::string> dictionary;  // "id"
    std::shared_ptr<const Picture> texture;         // null unless a picture was asked for
};

class SignInServices : public EngineSystem {
public:
    static constexpr const char* kFileName = "signin.json";
    static constexpr int kPictureSize = 128;

    explicit SignInServices(Engine& engine);

    // ---- Social network ----
    bool SocialInitialized() const { return socialInitialized_; }
    void SocialInit(std::function<void()> done);
    void SocialActivateApp() {}
    bool SocialLoggedIn() const { return socialLoggedIn_; }
    void SocialLogIn(const std::vector<std::string>& permissions,
                     std::function<void(const LoginResult&)> done);
    // "/me?fields=id" and "/me/picture?type=square&height=128&width=128".
    void SocialGraphGet(const std::string& query, std::function<void(const GraphResult&)> done);
    void SocialLogOut() { socialLoggedIn_ = false; }

    // ---- Game services ----
    void ServicesAuthenticate(std::function<void(bool)> done);
    bool ServicesAuthenticated() const { return servicesAuthenticated_; }
    std::string ServicesUserId() const { return servicesAuthenticated_ ? services_.userId : ""; }
    void ServicesSignOut() { servicesAuthenticated_ = false; }

    const SignInIdentity& social() const { return social_; }
    const SignInIdentity& services() const { return services_; }

    void AfterUpdate() override;

private:
    void Later(float delay, std::function<void()> action);

    Engine& engine_;
    SignInIdentity social_, services_;
    bool socialInitialized_ = false, socialLoggedIn_ = false, servicesAuthenticated_ = false;
    std::multimap<double, std::function<void()>> due_;
};

}  // namespace engine::services
