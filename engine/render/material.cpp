/*
 * Keeps a material's colours, floats and textures in three lists of id, name and value, and builds
 * a material from JSON. Setters and the parser both write through Put, so a value from data and
 * one set by code land in the same entry when their ids match. Getters search with Find and fall
 * back to a default plus a warning when nothing is there.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json_math.h"
#include "engine/core/log.h"

namespace engine {

template <class T>
void Material::Put(std::vector<Property<T>>& list, int id, T value, std::string_view name) {
    for (Property<T>& p : list) {
        if (p.id != id) continue;
        p.value = std::move(value);
        // An entry first set by id alone takes its name from the first call that gives one; a name
        // already held stays. If a name hashes to 7, SetFloat(7, 2) and then a set of 15 by that
        // name leave one named entry holding 15.
        if (p.name.empty()) p.name = std::string(name);
        return;
    }
    list.push_back({id, std::string(name), std::move(value)});
}

template <class T>
const Material::Property<T>* Material::Find(const std::vector<Property<T>>& list, int id) {
    // The pointer goes into the list, so a later Put that grows the list can leave it dangling.
    for (const Property<T>& p : list)
        if (p.id == id) return &p;
    return nullptr;
}

void Material::WarnMissing(const char* kind, int id, std::string_view name) const {
    Log::Warning("Material '" + name_ + "' has no " + kind + " property " +
                 (name.empty() ? "with id " + std::to_string(id) : "'" + std::string(name) + "'"));
}

bool Material::HasProperty(int id) const {
    // The lists are independent: one id may hold a colour and a float at once.
    return Find(colors_, id) || Find(floats_, id) || Find(textures_, id);
}

void Material::SetColor(int id, const Color& value, std::string_view name) {
    Put(colors_, id, value, name);
}
Color Material::GetColor(int id, std::string_view name) const {
    if (const auto* p = Find(colors_, id)) return p->value;
    WarnMissing("colour", id, name);
    return Color::black();
}
void Material::SetFloat(int id, float value, std::string_view name) {
    Put(floats_, id, value, name);
}
float Material::GetFloat(int id, std::string_view name) const {
    if (const auto* p = Find(floats_, id)) return p->value;
    WarnMissing("float", id, name);
    return 0.0f;
}
void Material::SetTexture(int id, std::string texture, std::string_view name) {
    Put(textures_, id, std::move(texture), name);
}
std::string Material::GetTexture(int id, std::string_view name) const {
    if (const auto* p = Find(textures_, id)) return p->value;
    WarnMissing("texture", id, name);
    return {};
}

std::optional<Material> ParseMaterial(const nlohmann::json& j, std::string name,
                                      std::string* error) {
    auto fail = [&](std::string message) -> std::optional<Material> {
        // Callers may pass null when they don't need the message.
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("expected an object");
    Material m(std::move(name));
    for (auto& [key, value] : j.items()) {
        if (key == "shader") {
            if (!value.is_string()) return fail("shader: expected a string");
            m.shader_ = value.get<std::string>();
            continue;
        }
        // An unknown key fails the whole document, so a misspelt field is not silently dropped.
        if (key != "colors" && key != "floats" && key != "textures")
            return fail(key + ": unknown field");
        if (!value.is_object()) return fail(key + ": expected an object of named values");
        for (auto& [prop, v] : value.items()) {
            const std::string where = key + "." + prop;
            // The same hash as Shader::PropertyToID, so game code finds the value by name or by
            // id.
            const int id = NameHash(prop);
            if (key == "colors") {
                Color c;
                try {
                    c = v.get<Color>();
                } catch (const nlohmann::json::exception&) {
                    return fail(where + ": expected [r, g, b] or [r, g, b, a]");
                }
                Material::Put(m.colors_, id, c, prop);
            } else if (key == "floats") {
                // Tested after narrowing to float: 1e39 is finite as a double but not as a float,
                // and is refused.
                if (!v.is_number() || !std::isfinite(v.get<float>()))
                    return fail(where + ": expected a finite number");
                Material::Put(m.floats_, id, v.get<float>(), prop);
            } else {
                if (!v.is_string()) return fail(where + ": expected a texture name");
                Material::Put(m.textures_, id, v.get<std::string>(), prop);
            }
        }
    }
    return m;
}

}  // namespace engine
