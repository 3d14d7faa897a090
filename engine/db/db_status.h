#pragma once
// How a database operation ended. Every operation ends exactly once, with success or with
// one of these named errors; `detail` is one line for the log, naming the path when there
// is one. Secrets never appear in it.

#include <string>

namespace engine::db {

enum class DbError {
    None,
    BadPath,        // a path or key that the tree does not allow
    BadValue,       // a value the tree cannot hold (array, null inside an object, ...)
    Denied,         // the access rules refuse the session this operation
    BadCredential,  // an id claimed before with another secret, or a malformed secret
    TimedOut,       // no answer within the client's time limit
    Offline,        // the client was taken offline, or closed before the operation ran
    Aborted,        // a transaction's function gave up
    Storage,        // the back end could not read or write its store
    Internal,       // the operation's own code threw; the operation ends, the client goes on
};

const char* DbErrorName(DbError error);

struct DbStatus {
    DbError error = DbError::None;
    std::string detail;

    bool ok() const { return error == DbError::None; }
    static DbStatus Ok() { return {}; }
    static DbStatus Fail(DbError error, std::string detail) { return {error, std::move(detail)}; }
    // "Denied: write AccountsData/x" and the like.
    std::string ToString() const;
};

}  // namespace engine::db
