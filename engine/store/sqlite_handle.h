#pragma once
// Ownership of SQLite connections and statements, and the byte-exact binding every store
// needs. Only forward declarations here, so <sqlite3.h> stays private to engine/store.

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

struct CloseConnection {
    void operator()(sqlite3* db) const noexcept;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const noexcept;
};

using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Null with *error set to SQLite's message when the SQL does not compile against the
// file's schema.
Statement Prepare(sqlite3* db, std::string_view sql, std::string* error);

// Runs SQL whose rows, if any, are not needed. False with *error set on failure.
bool Execute(sqlite3* db, const char* sql, std::string* error);

// Binds bytes as a BLOB so that any content, embedded NULs and invalid UTF-8 included,
// comes back unchanged. The bytes must outlive the next step: they are not copied, which
// matters for values of a megabyte. Returns the SQLite result code.
int BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes);

// The column's bytes, whatever its storage class.
std::string ColumnBytes(sqlite3_stmt* statement, int column);

// SQLite's message for the connection's last failure, with the extended code, which
// tells apart the many kinds of "disk I/O error".
std::string LastError(sqlite3* db);

// Resets and unbinds a statement when leaving scope. A statement left positioned on a row
// keeps its read snapshot open, which would hide other handles' later writes and hold
// back WAL checkpoints; unbinding drops pointers to the caller's bytes.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit();
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

}  // namespace engine::sqlite
