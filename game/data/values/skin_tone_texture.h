#pragma once
// The small picture whose rows hold the skin-tone strip; a character's skin is the pixel at a
// position along row 3.

#include <vector>

#include "engine/core/math.h"
#include "game/data/json/json_fields.h"

namespace tharnvale {

class SkinToneTexture {
public:
    SkinToneTexture() = default;
    // Pixels row by row, row 0 first; refuses (returns false) a size that does not match.
    bool Assign(int width, int height, std::vector<engine::Color> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    // Coordinates outside the picture read the nearest edge pixel; an empty picture is black.
    engine::Color GetPixel(int x, int y) const;
    const std::vector<engine::Color>& pixels() const { return pixels_; }

    bool operator==(const SkinToneTexture&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<engine::Color> pixels_;
};

// {"width": w, "height": h, "pixels": [[r, g, b, a], ...]} with w × h pixels.
void from_json(const Json& j, SkinToneTexture& texture);
void to_json(Json& j, const SkinToneTexture& texture);

}  // namespace tharnvale
