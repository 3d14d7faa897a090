#pragma once
// The game's realtime database: its access rules, its first content and where its file
// lives. The rules let a session read and write only its own account node (proved with the
// account's secret, or reached through the link of an external user it proved), the
// characters listed in it, and the link nodes of the external users it proved, pointing at
// its own accounts; other players' characters show only their look, equipment, name and
// weapon slot; "vr" is read-only.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/db/tree_backend.h"

namespace tharnvale {

// The file of this run: the one given with --database, else "realtime.sqlite3" in the
// profile.
std::filesystem::path GameDatabaseFile();

// Null with *error when no store can be opened (the reason names the file).
// `seed`: the content of a fresh file; null for the game's own ("vr" = 900).
std::shared_ptr<engine::db::ITreeBackend> OpenGameDatabase(const std::filesystem::path& file,
                                                           std::string* error,
                                                           const nlohmann::json& seed = nullptr);

// The rules document, for back ends that check it elsewhere.
const char* GameDatabaseRules();
// What a fresh store holds.
nlohmann::json GameDatabaseSeed();
// The node that shows an account owns a character, for the database service's room
// tickets: it exists only for the account's own characters, and only the account reads it.
const char* GameRoomTicketOwner();

// The database of this run: the server given with --database-server (proved by the key of
// --server-key), else the file of GameDatabaseFile(). Null with *error naming the file or
// the server; *where names what was opened, for the log.
std::shared_ptr<engine::db::ITreeBackend> OpenRunDatabase(std::string* error, std::string* where);

}  // namespace tharnvale
