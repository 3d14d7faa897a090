/*
 * Looks up the stored data version in the JSON tree and passes it to the callback before
 * returning. An integer or its decimal text is accepted; a missing key or any other value leaves
 * the VersionRead as it was constructed, the latter with a warning.
 */
#include "game/online/embedded_realtime_database.h"

#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/base/sh.h"

namespace tharnvale {
namespace {

std::optional<int> IntegerOf(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        const long long wide = value.get<long long>();
        // Tested before the cast, since 3000000000 fits a long long but not a 32-bit int.
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
            return static_cast<int>(wide);
        return std::nullopt;
    }
    if (value.is_string()) return engine::NumberText::ParseInt32(value.get<std::string>());
    return std::nullopt;
}

}  // namespace

void EmbeddedRealtimeDatabase::ReadVersion(std::function<void(const VersionRead&)> done) {
    VersionRead read;
    const std::string key(SH::NetRootPath::ProjectVersion);
    if (tree_.is_object())
        if (const auto it = tree_.find(key); it != tree_.end()) {
            if (const std::optional<int> version = IntegerOf(*it))
                read.version = *version;
            else
                engine::Log::Warning("Stored data version '" + it->dump() +
                                     "' is not an integer; read as 0");
        }
    done(read);
}

}  // namespace tharnvale
