/*
 * Loads or creates two user identities, then answers sign-in requests from a queue of timed
 * actions. The constructor settles identities, outcomes and delays once; the request methods only
 * queue a lambda through Later, and AfterUpdate runs those that are due. The logged-in and
 * initialised flags are set inside those lambdas, just before the caller's callback, so they still
 * hold the old state right after a request. Nothing here is locked, so requests and AfterUpdate
 * must not overlap.
 */
#include "engine/services/sign_in_services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/store/state_file.h"

namespace engine::services {
namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kUserIdBytes = 8;

std::optional<SignInOutcome> OutcomeOf(const std::string& text) {
    if (text == "success") return SignInOutcome::Success;
    if (text == "cancel") return SignInOutcome::Cancel;
    if (text == "error") return SignInOutcome::Error;
    if (text == "uninitialised") return SignInOutcome::Uninitialised;
    return std::nullopt;
}

// Reads one section; fills what is missing. False when the section is malformed.
bool ReadIdentity(nlohmann::json& section, SignInIdentity& out, bool& changed) {
    // A missing section arrives as null, because indexing the document creates it, and becomes an
    // object that the next steps fill. The section is a reference into the document, so the
    // generated values are there when the constructor writes it back.
    if (!section.is_object()) section = nlohmann::json::object();
    if (!section.contains("userId")) {
        section["userId"] = SecureRandomHex(kUserIdBytes);
        changed = true;
    }
    if (!section.contains("secret")) {
        section["secret"] = SecureRandomHex(kSecretBytes);
        changed = true;
    }
    if (!section["userId"].is_string() || !section["secret"].is_string()) return false;
    out.userId = section["userId"].get<std::string>();
    out.secret = section["secret"].get<std::string>();
    if (section.contains("outcome")) {
        auto outcome = section["outcome"].is_string()
                           ? OutcomeOf(section["outcome"].get<std::string>())
                           : std::nullopt;
        if (!outcome) return false;
        out.outcome = *outcome;
    }
    if (section.contains("delay")) {
        if (!section["delay"].is_number() || section["delay"].get<double>() < 0) return false;
        out.delay = section["delay"].get<float>();
    }
    if (section.contains("picture")) {
        if (!section["picture"].is_boolean()) return false;
        out.picture = section["picture"].get<bool>();
    }
    return true;
}

// The picture depends only on the first byte of the seed, so the same user gets the same one each
// time. For "u-1" that byte is 117, giving red 117 and blue 138 throughout; green counts pixels
// from 0 to 255 and repeats every two rows of 128.
std::shared_ptr<const Picture> MakePicture(const std::string& seed) {
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = SignInServices::kPictureSize;
    picture->rgba.resize(static_cast<std::size_t>(picture->width * picture->height * 4));
    const unsigned char tint = seed.empty() ? 128 : static_cast<unsigned char>(seed[0]);
    for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
        picture->rgba[i] = tint;
        picture->rgba[i + 1] = static_cast<unsigned char>(i / 4 % 256);
        picture->rgba[i + 2] = static_cast<unsigned char>(255 - tint);
        picture->rgba[i + 3] = 255;
    }
    return picture;
}

}  // namespace

SignInServices::SignInServices(Engine& engine) : engine_(engine) {
    const std::string profile = engine.options().profileDir;
    // With nowhere to keep a file, both identities are random and last only as long as this
    // object.
    if (profile.empty()) {
        social_.userId = SecureRandomHex(kUserIdBytes);
        social_.secret = SecureRandomHex(kSecretBytes);
        services_.userId = SecureRandomHex(kUserIdBytes);
        services_.secret = SecureRandomHex(kSecretBytes);
        return;
    }
    const std::filesystem::path file = std::filesystem::path(profile) / kFileName;
    nlohmann::json document = nlohmann::json::object();
    if (std::filesystem::exists(file)) {
        // Read with the bounded reader: a file nested far deeper than any real one is
        // refused before anything recursive walks it.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        auto parsed = ParseJsonText(text.str(), file.string(), &why);
        // A failed parse becomes a discarded value, which is not an object and so is refused
        // below. A missing file leaves the empty object, from which both identities are generated.
        document = parsed ? std::move(*parsed) : nlohmann::json(nlohmann::json::value_t::discarded);
    }
    bool changed = false;
    // The object test must come first, since indexing a discarded value by name is an error.
    if (!document.is_object() || !ReadIdentity(document["social"], social_, changed) ||
        !ReadIdentity(document["gameServices"], services_, changed)) {
        Log::Error("Sign-in stand-ins: " + file.string() +
                   " is not a valid sign-in file; signing in fails");
        // Set after the reading, which may already have stored another outcome from a valid
        // section. Returning here also leaves the refused file as it was.
        social_.outcome = services_.outcome = SignInOutcome::Error;
        return;
    }
    if (changed) {
        // It holds the identities' secrets: replaced whole, readable by the player alone.
        std::string why;
        // A failed write is only logged; the generated identities still serve this run.
        if (!ReplaceStateFile(file, DumpJsonText(document, 2) + "\n", kSecretFileMode, &why))
            Log::Error("Sign-in stand-ins: " + why);
    }
}

void SignInServices::Later(float delay, std::function<void()> action) {
    due_.emplace(engine_.time().unscaledTime + delay, std::move(action));
}

void SignInServices::AfterUpdate() {
    const double now = engine_.time().unscaledTime;
    while (!due_.empty() && due_.begin()->first <= now) {
        // Taken out of the queue before it runs, so the callback can queue further requests
        // without disturbing the entry being handled.
        auto action = std::move(due_.begin()->second);
        due_.erase(due_.begin());
        action();
    }
}

// The callback gets no result and has to ask SocialInitialized. Only the uninitialised outcome
// fails here; cancel and error show up at login.
void SignInServices::SocialInit(std::function<void()> done) {
    Later(social_.delay, [this, done = std::move(done)] {
        socialInitialized_ = social_.outcome != SignInOutcome::Uninitialised;
        if (done) done();
    });
}

void SignInServices::SocialLogIn(const std::vector<std::string>&,
                                 std::function<void(const LoginResult&)> done) {
    Later(social_.delay, [this, done = std::move(done)] {
        LoginResult result;
        if (social_.outcome == SignInOutcome::Cancel)
            result.cancelled = true;
        else if (social_.outcome != SignInOutcome::Success)
            result.error = "sign-in refused";
        else {
            socialLoggedIn_ = true;
            result.dictionary["user_id"] = social_.userId;
        }
        if (done) done(result);
    });
}

void SignInServices::SocialGraphGet(const std::string& query,
                                    std::function<void(const GraphResult&)> done) {
    Later(social_.delay, [this, query, done = std::move(done)] {
        GraphResult result;
        // Checked when the answer falls due, so a logout after the request still refuses it.
        // Picture queries match by prefix and their size parameters are ignored, while the id
        // query must match exactly. With pictures turned off, the texture stays null and the error
        // empty.
        if (!socialLoggedIn_)
            result.error = "not logged in";
        else if (query.rfind("/me/picture", 0) == 0) {
            if (social_.picture) result.texture = MakePicture(social_.userId);
        } else if (query == "/me?fields=id") {
            result.dictionary["id"] = social_.userId;
        } else {
            result.error = "unknown request";
        }
        if (done) done(result);
    });
}

void SignInServices::ServicesAuthenticate(std::function<void(bool)> done) {
    Later(services_.delay, [this, done = std::move(done)] {
        // Stored before the callback runs, so the callback can already read ServicesUserId. Cancel
        // and error both come out as false.
        servicesAuthenticated_ = services_.outcome == SignInOutcome::Success;
        if (done) done(servicesAuthenticated_);
    });
}

}  // namespace engine::services
