#pragma once
// A query to PostgreSQL through libpq, for the engine's PostgreSQL back ends (the shared tree
// and the room directory): the result owned and cleared once, its fields read as text, and
// the first line of the connection's last error for a log line. Engine-internal: includes
// libpq.

#include <libpq-fe.h>

#include <cstddef>
#include <string>
#include <vector>

namespace engine::db::pg {

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        const ExecStatusType s = PQresultStatus(r_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(r_); }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(r_, row, column),
                           static_cast<std::size_t>(PQgetlength(r_, row, column)));
    }
    std::size_t count(int row, int column) const {
        return static_cast<std::size_t>(std::stoull(text(row, column)));
    }
    bool flag(int row, int column) const { return text(row, column) == "t"; }

private:
    PGresult* r_;
};

// `sql` with its parameters as text ($1, $2, ...), never spliced into the statement.
Result Exec(PGconn* db, const char* sql, const std::vector<std::string>& params = {});
inline Result Exec(PGconn* db, const std::string& sql,
                   const std::vector<std::string>& params = {}) {
    return Exec(db, sql.c_str(), params);
}

// The first line of the connection's last error, without its trailing blanks.
std::string LastError(PGconn* db);

}  // namespace engine::db::pg
