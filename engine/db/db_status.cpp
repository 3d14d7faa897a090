/*
 * Renders a database outcome as log text: the fixed name of its error, then the detail when there
 * is one.
 */
#include "engine/db/db_status.h"

namespace engine::db {

const char* DbErrorName(DbError error) {
    switch (error) {
        case DbError::None:
            return "None";
        case DbError::BadPath:
            return "BadPath";
        case DbError::BadValue:
            return "BadValue";
        case DbError::Denied:
            return "Denied";
        case DbError::BadCredential:
            return "BadCredential";
        case DbError::TimedOut:
            return "TimedOut";
        case DbError::Offline:
            return "Offline";
        case DbError::Aborted:
            return "Aborted";
        case DbError::Storage:
            return "Storage";
        case DbError::Internal:
            return "Internal";
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when one is left out.
    return "Unknown";
}

std::string DbStatus::ToString() const {
    std::string text = DbErrorName(error);
    // Success without detail reads just "None", with no trailing colon.
    if (!detail.empty()) text += ": " + detail;
    return text;
}

}  // namespace engine::db
