#pragma once
// A material stand-in: a name, a shader name and named colour, float and texture
// properties, so tests can read back what the game set. Properties are keyed by
// Shader::PropertyToID(name); a property exists once data or a setter gave it a value.
//
// Materials as data (assets/materials/NAME.json):
//   { "shader": "Character",
//     "colors": { "_Color": [1, 1, 1, 1] }, "floats": { "_RimWidth": 15 },
//     "textures": { "_MainTex": "skin_diffuse" } }

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/name_hash.h"

namespace engine {

struct Shader {
    static int PropertyToID(std::string_view name) { return NameHash(name); }
};

class Material {
public:
    Material() = default;
    explicit Material(std::string name, std::string shader = {})
        : name_(std::move(name)), shader_(std::move(shader)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }

    // Missing properties read as black, 0 and "" (a warning each time names them).
    void SetColor(std::string_view name, const Color& value) {
        SetColor(NameHash(name), value, name);
    }
    void SetColor(int id, const Color& value) { SetColor(id, value, {}); }
    Color GetColor(std::string_view name) const { return GetColor(NameHash(name), name); }
    Color GetColor(int id) const { return GetColor(id, {}); }
    void SetFloat(std::string_view name, float value) { SetFloat(NameHash(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(NameHash(name), name); }
    float GetFloat(int id) const { return GetFloat(id, {}); }
    void SetTexture(std::string_view name, std::string texture) {
        SetTexture(NameHash(name), std::move(texture), name);
    }
    void SetTexture(int id, std::string texture) { SetTexture(id, std::move(texture), {}); }
    std::string GetTexture(std::string_view name) const { return GetTexture(NameHash(name), name); }
    std::string GetTexture(int id) const { return GetTexture(id, {}); }
    bool HasProperty(std::string_view name) const { return HasProperty(NameHash(name)); }
    bool HasProperty(int id) const;

    // "_Color", the main colour.
    Color color() const { return GetColor(std::string_view("_Color")); }
    void SetMainColor(const Color& c) { SetColor(std::string_view("_Color"), c); }

    friend bool operator==(const Material&, const Material&) = default;

private:
    template <class T>
    struct Property {
        int id;
        std::string name;  // empty when only the id was ever given
        T value;
        friend bool operator==(const Property&, const Property&) = default;
    };
    template <class T>
    static void Put(std::vector<Property<T>>& list, int id, T value, std::string_view name);
    template <class T>
    static const Property<T>* Find(const std::vector<Property<T>>& list, int id);

    void SetColor(int id, const Color& value, std::string_view name);
    Color GetColor(int id, std::string_view name) const;
    void SetFloat(int id, float value, std::string_view name);
    float GetFloat(int id, std::string_view name) const;
    void SetTexture(int id, std::string texture, std::string_view name);
    std::string GetTexture(int id, std::string_view name) const;
    void WarnMissing(const char* kind, int id, std::string_view name) const;

    friend std::optional<Material> ParseMaterial(const nlohmann::json&, std::string, std::string*);

    std::string name_;
    std::string shader_;
    std::vector<Property<Color>> colors_;
    std::vector<Property<float>> floats_;
    std::vector<Property<std::string>> textures_;
};

// Reads a material document; `error` names the field on failure.
std::optional<Material> ParseMaterial(const nlohmann::json& j, std::string name,
                                      std::string* error);

}  // namespace engine
