#pragma once
// The sprites the interface draws: assets/ui/sprites/ATLAS/NAME.png, else
// assets/ui/sprites/NAME.png (a sprite shared by every atlas), and beside them the table
// assets/ui/sprites/sprites.json that scripts/make_ui_sprites.py writes:
//   { "sprites": { "ATLAS/NAME": { "size": [w, h], "border": [left, bottom, right, top],
//                                  "average": [r, g, b, a] } } }
// The border is the edge, in the picture's pixels, that keeps its width when the sprite is
// stretched (one pixel to one UI unit); the average is the alpha-weighted colour of the
// picture, which the readability checks hold label colours against. A picture without a
// row draws stretched whole and has no known average; a name without a picture is missing,
// and the window draws a placeholder in its place.
//
// The table is read once, at the first question; a malformed one is one error naming the
// file, and the pictures still draw without it.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

struct UISpriteInfo {
    std::string file;               // relative to the assets folder
    Vector2 size;                   // pixels; zero when the table has no row for it
    std::array<float, 4> border{};  // left, bottom, right, top, in pixels
    std::optional<Color> average;
};

class UISprites : public EngineSystem {
public:
    explicit UISprites(Engine& engine) : engine_(engine) {}

    static constexpr const char* kTableFile = "ui/sprites/sprites.json";

    // The sprite an (atlas, name) pair draws, or null when it has no picture. An empty name
    // is no sprite at all: it draws nothing and is never missing.
    const UISpriteInfo* Find(std::string_view atlas, std::string_view name);

private:
    void ReadTable();

    Engine& engine_;
    bool tableRead_ = false;
    std::map<std::string, UISpriteInfo, std::less<>> rows_;
    std::map<std::string, std::optional<UISpriteInfo>, std::less<>> found_;
};

}  // namespace engine
