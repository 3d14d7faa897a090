#include "engine/store/sqlite_handle.h"

#include <sqlite3.h>

namespace engine::sqlite {

void CloseConnection::operator()(sqlite3* db) const noexcept {
    // The _v2 form defers the close instead of failing if a statement outlives its
    // connection, so member destruction order can never leak the file handle.
    sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

Statement Prepare(sqlite3* db, std::string_view sql, std::string* error) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        if (error) *error = LastError(db);
        return nullptr;
    }
    return statement;
}

bool Execute(sqlite3* db, const char* sql, std::string* error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (error) *error = LastError(db);
    return false;
}

int BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // A null data pointer would bind SQL NULL rather than an empty value.
    if (bytes.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
    return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string LastError(sqlite3* db) {
    if (!db) return "out of memory";
    std::string text = sqlite3_errmsg(db);
    text += " (code ";
    text += std::to_string(sqlite3_extended_errcode(db));
    text += ')';
    return text;
}

ResetOnExit::~ResetOnExit() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

}  // namespace engine::sqlite
