/*
 * Chooses and opens the tree store for a run, either a remote server or a local SQLite file, and
 * holds the access rules and first content that go with it. OpenRunDatabase makes the choice from
 * the engine options and passes the local case to OpenGameDatabase, which parses the rules before
 * it touches the file. Failures come back as a null pointer with a reason in *error.
 */
#include "game/online/online_database.h"

#include "engine/core/engine.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/db/sqlite_tree_backend.h"
#include "engine/net/endpoint.h"

namespace tharnvale {
namespace {

constexpr const char* kDefaultFileName = "realtime.sqlite3";
// The data version a fresh database starts with: the one this build writes.
constexpr int kSeedVersion = 900;
// How long the game waits for a database server to answer and prove itself.
constexpr std::chrono::seconds kConnectTimeout{5};

// "Ch/_ReservedSlot" comes first: every account lists the reserved slot, so without it
// anyone could write a character node under that name.
constexpr const char* kRules = R"({
  "links": {"FB": "FB/$id", "GPC": "GPC/$id"},
  "rules": [
    {"path": "vr", "read": ["anyone"], "write": ["nobody"]},
    {"path": "FB/$uid", "read": ["proven:FB:$uid"], "write": ["proven:FB:$uid && value:own"]},
    {"path": "GPC/$uid", "read": ["proven:GPC:$uid"], "write": ["proven:GPC:$uid && value:own"]},
    {"path": "AccountsData/$acc", "read": ["own:$acc"], "write": ["own:$acc"]},
    {"path": "AccountsData/$acc/Protected/$ch",
     "write": ["own:$acc && absent:Ch/$ch", "own:$acc && existed:AccountsData/$acc/Protected/$ch"]},
    {"path": "Ch/_ReservedSlot", "read": ["nobody"], "write": ["nobody"]},
    {"path": "Ch/$ch", "read": ["existed:AccountsData/$account/Protected/$ch"],
     "write": ["exists:AccountsData/$account/Protected/$ch",
               "existed:AccountsData/$account/Protected/$ch"]},
    {"path": "Ch/$ch/CharacterWrapperData", "read": ["signedIn"]},
    {"path": "Ch/$ch/Equiped", "read": ["signedIn"]},
    {"path": "Ch/$ch/CharacterName", "read": ["signedIn"]},
    {"path": "Ch/$ch/CWSlot", "read": ["signedIn"]}
  ]
})";

}  // namespace

const char* GameDatabaseRules() {
    return kRules;
}

const char* GameRoomTicketOwner() {
    // The $ names stand for the account and character of the ticket asked for; the path is the
    // same node that the Ch/$ch rules test for ownership.
    return "AccountsData/$account/Protected/$character";
}

nlohmann::json GameDatabaseSeed() {
    // The inner pair makes this the JSON object {"vr": 900}, not an array, because its first
    // element is a string.
    return {{"vr", kSeedVersion}};
}

// An empty path means that no place is known, either without an engine or without both a database
// path and a profile folder. OpenGameDatabase turns it into an error.
std::filesystem::path GameDatabaseFile() {
    const engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine) return {};
    if (!engine->options().databasePath.empty()) return engine->options().databasePath;
    if (engine->options().profileDir.empty()) return {};
    return std::filesystem::path(engine->options().profileDir) / kDefaultFileName;
}

std::shared_ptr<engine::db::ITreeBackend> OpenGameDatabase(const std::filesystem::path& file,
                                                           std::string* error,
                                                           const nlohmann::json& seed) {
    if (file.empty()) {
        if (error) *error = "no database file (no profile folder)";
        return nullptr;
    }
    // A rules error is reported through error, but text that is not valid JSON makes the inner
    // parse throw instead.
    auto rules = engine::db::AccessRules::Parse(nlohmann::json::parse(kRules), error);
    if (!rules) return nullptr;
    const nlohmann::json content = seed.is_null() ? GameDatabaseSeed() : seed;
    return engine::db::SqliteTreeBackend::Open(file, std::move(*rules), content, error);
}

// Both pointers must be non-null, as they are written without a check. *where is set before the
// attempt to open, so it can name a store that then failed to open.
std::shared_ptr<engine::db::ITreeBackend> OpenRunDatabase(std::string* error, std::string* where) {
    const engine::Engine* engine = engine::Engine::CurrentOrNull();
    // A configured server excludes the local file: when its address, key or connection fails, the
    // result is null and no fallback to the file takes place.
    if (engine && !engine->options().databaseServer.empty()) {
        const auto server = engine::net::ParseEndpoint(engine->options().databaseServer);
        if (!server) {
            *error = "'" + engine->options().databaseServer + "' is not a server address";
            return nullptr;
        }
        // The key is read before connecting, so an unreadable key file ends the attempt without
        // any network traffic from here.
        const auto key = engine::net::ReadPublicKeyFile(engine->options().serverKeyPath, error);
        if (!key) return nullptr;
        *where = "the server " + server->Text();
        return engine::db::RemoteTreeBackend::Connect(*server, *key, kConnectTimeout, error);
    }
    const auto file = GameDatabaseFile();
    *where = file.string();
    return OpenGameDatabase(file, error);
}

}  // namespace tharnvale
