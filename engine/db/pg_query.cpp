/*
 * Runs parameterised statements through libpq and cuts its error text to one line.
 */
#include "engine/db/pg_query.h"

namespace engine::db::pg {

Result Exec(PGconn* db, const char* sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    // The pointers borrow from params, and libpq reads each text value only up to its first zero
    // byte.
    for (const std::string& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
}

std::string LastError(PGconn* db) {
    std::string e = PQerrorMessage(db);
    while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
    // "ERROR: x\nLINE 1: y" gives "ERROR: x".
    const std::size_t newline = e.find('\n');
    return newline == std::string::npos ? e : e.substr(0, newline);
}

}  // namespace engine::db::pg
