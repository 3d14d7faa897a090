#pragma once
// Stored settings: keys holding a string or an int, kept in one SQLite file inside a
// profile directory. The game keeps its settings record and its offline account record
// here as JSON and Base64 text, so a value may be a megabyte or more.
//
// Every SetString, SetInt, DeleteKey and DeleteAll is its own transaction and is on disk
// when it returns: a process killed at any moment leaves each key holding a complete
// earlier or later value, never a mix. Several handles, in one process or in several, may
// share a file; each sees the others' committed writes.
//
// A key holds one type at a time. GetInt of a key holding a string, and GetString of a
// key holding an int, return the default rather than converting, as the settings store
// the game was written against did; HasKey is true for either.
//
// Failures (disk full, read-only file, a peer holding the file locked for longer than the
// busy timeout) are written to the engine log and reported as false or as the default;
// the stored values are left as they were.
//
// A handle is used by one thread at a time; open a second handle for another thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/sqlite_handle.h"

namespace engine {

class Prefs {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    // The store's file inside the profile directory. Alongside it SQLite keeps
    // "prefs.sqlite3-wal" and "prefs.sqlite3-shm" while a handle is open; copying the
    // profile while the game runs must take all three.
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    // Creates the profile directory (and its parents) and the file when missing. Null
    // when the directory cannot be made or the file cannot be opened as a store (not a
    // SQLite database, written by a newer build, ...); the one-line reason, naming the
    // path, goes to *error when given and to the engine log otherwise. A file that fails
    // to open is never written to.
    static std::unique_ptr<Prefs> Open(const std::filesystem::path& profileDir,
                                       std::string* error = nullptr);

    Prefs(PassKey, std::filesystem::path file, sqlite::Connection db);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    const std::filesystem::path& file() const { return file_; }

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int GetInt(std::string_view key, int defaultValue = 0) const;

    // Keys and string values are arbitrary bytes; both round-trip exactly.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int value);

    // Removing a missing key is not an error.
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every change is already durable when its call returns, so there is nothing left to
    // write; kept for callers that save at checkpoints. Always true.
    bool Save();

private:
    static std::unique_ptr<Prefs> TryOpen(const std::filesystem::path& profileDir,
                                          std::string& reason);
    bool Prepare(std::string* error);
    void LogFailure(std::string_view what) const;

    std::filesystem::path file_;
    sqlite::Connection db_;
    // Prepared once per handle; declared after db_ so they are finalised before it closes.
    sqlite::Statement selectEntry_;
    sqlite::Statement selectExists_;
    sqlite::Statement upsert_;
    sqlite::Statement deleteKey_;
    sqlite::Statement deleteAll_;
};

}  // namespace engine
