/*
 * Converts the update and culling modes to and from JSON strings. Each enum has one table that
 * Read and Write both scan, so a name that is written reads back as the same value, and a new
 * enumerator needs a row there to work in either direction.
 */
#include "engine/anim/animator_types_json.h"

#include <string>
#include <string_view>
#include <utility>

namespace engine {
namespace {

// Assigns out only on a match, so a failed read leaves the caller's value as it was.
template <class E, size_t N>
void Read(const nlohmann::json& j, E& out, const std::pair<std::string_view, E> (&names)[N],
          const char* what) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        for (const auto& [name, value] : names)
            if (name == text) {
                out = value;
                return;
            }
    }
    // Reached by non-strings and unknown names alike. The message lists the accepted names from
    // the table, as in: expected a culling mode: "AlwaysAnimate", "CullUpdateTransforms",
    // "CullCompletely".
    std::string list;
    for (const auto& [name, value] : names)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    throw nlohmann::json::type_error::create(302, std::string("expected ") + what + ": " + list,
                                             &j);
}

template <class E, size_t N>
void Write(nlohmann::json& j, E in, const std::pair<std::string_view, E> (&names)[N]) {
    // A value without a row leaves j as it was passed in.
    for (const auto& [name, value] : names)
        if (value == in) j = std::string(name);
}

constexpr std::pair<std::string_view, AnimatorUpdateMode> kUpdateModes[] = {
    {"Normal", AnimatorUpdateMode::Normal},
    {"AnimatePhysics", AnimatorUpdateMode::AnimatePhysics},
    {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};

constexpr std::pair<std::string_view, AnimatorCullingMode> kCullingModes[] = {
    {"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
    {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms},
    {"CullCompletely", AnimatorCullingMode::CullCompletely}};

}  // namespace

void to_json(nlohmann::json& j, AnimatorUpdateMode mode) {
    Write(j, mode, kUpdateModes);
}
void from_json(const nlohmann::json& j, AnimatorUpdateMode& mode) {
    Read(j, mode, kUpdateModes, "an update mode");
}
void to_json(nlohmann::json& j, AnimatorCullingMode mode) {
    Write(j, mode, kCullingModes);
}
void from_json(const nlohmann::json& j, AnimatorCullingMode& mode) {
    Read(j, mode, kCullingModes, "a culling mode");
}

}  // namespace engine
