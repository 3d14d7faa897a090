/*
 * Refuses malformed updates and credentials with a status that names the first fault found. An
 * update is walked write by write, each value down through its nested objects, and a credential is
 * tested field by field. Nothing here keeps state.
 */
#include "engine/db/tree_backend.h"

#include "engine/db/secret_hash.h"

namespace engine::db {
namespace {

// Recurses depth first, adding one key to `at` per level so that a refusal names the place. `top`
// is true just for a write's own value, where null means removal: {"a": null} is refused because
// its null sits one level down.
DbStatus CheckValue(const Path& at, const nlohmann::json& value, bool top) {
    if (value.is_null()) {
        if (top) return DbStatus::Ok();
        return DbStatus::Fail(DbError::BadValue, "null inside the value at " + PathText(at));
    }
    if (value.is_array() || value.is_binary() || value.is_discarded())
        return DbStatus::Fail(DbError::BadValue, "not a tree value at " + PathText(at));
    // The limit is inclusive and counts bytes, not characters: 65536 pass, 65537 do not.
    if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxTextValueBytes)
        return DbStatus::Fail(DbError::BadValue, "a text of more than " +
                                                     std::to_string(kMaxTextValueBytes) +
                                                     " bytes at " + PathText(at));
    if (!value.is_object()) return DbStatus::Ok();
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!IsValidKey(it.key()))
            return DbStatus::Fail(DbError::BadPath, "bad key under " + PathText(at));
        Path child = at;
        child.push_back(it.key());
        if (DbStatus s = CheckValue(child, it.value(), false); !s.ok()) return s;
    }
    return DbStatus::Ok();
}

}  // namespace

DbStatus CheckUpdate(const std::vector<TreeWrite>& writes) {
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (DbStatus s = CheckValue(writes[i].path, writes[i].value, true); !s.ok()) return s;
        // Each write is compared with those before it, so every pair is tested once, and in both
        // directions because either path may be the ancestor: "a" then "a/b" is refused, and so is
        // the reverse.
        for (std::size_t j = 0; j < i; ++j)
            if (IsPrefixOf(writes[i].path, writes[j].path) ||
                IsPrefixOf(writes[j].path, writes[i].path))
                return DbStatus::Fail(DbError::BadPath, "overlapping paths " +
                                                            PathText(writes[j].path) + " and " +
                                                            PathText(writes[i].path));
    }
    return DbStatus::Ok();
}

DbStatus CheckCredential(const Credential& credential, bool knownIdentity) {
    // This refusal leaves out the kind's text, which is still unchecked; the later ones quote
    // fields that have passed.
    if (credential.identity != kAccountIdentity && !knownIdentity)
        return DbStatus::Fail(DbError::BadCredential, "unknown identity kind");
    if (!IsValidKey(credential.id))
        return DbStatus::Fail(DbError::BadCredential, "malformed " + credential.identity + " id");
    if (!IsWellFormedSecret(credential.secret))
        return DbStatus::Fail(DbError::BadCredential,
                              "malformed secret for " + credential.identity + " " + credential.id);
    return DbStatus::Ok();
}

DbStatus ClaimedByAnother(const Credential& credential) {
    return DbStatus::Fail(DbError::BadCredential, credential.identity + " " + credential.id +
                                                      " is claimed by another secret");
}

}  // namespace engine::db
