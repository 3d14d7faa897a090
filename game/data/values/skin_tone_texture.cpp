/*
 * Keeps a picture as one list of colours, row after row, and reads single pixels from it. Assign
 * sets size and pixels together after checking that they agree, which GetPixel relies on for its
 * index; from_json goes through the same check.
 */
#include "game/data/values/skin_tone_texture.h"

#include <utility>

namespace tharnvale {

bool SkinToneTexture::Assign(int width, int height, std::vector<engine::Color> pixels) {
    // The product is taken in long long because 65536 x 65536 would overflow an int. A refusal
    // leaves the old picture untouched.
    if (width < 0 || height < 0 ||
        static_cast<long long>(width) * height != static_cast<long long>(pixels.size()))
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    return true;
}

engine::Color SkinToneTexture::GetPixel(int x, int y) const {
    // Without pixels a side may be 0, and the clamp below would get an upper bound of -1.
    if (pixels_.empty()) return engine::Color::black();
    x = engine::Mathf::Clamp(x, 0, width_ - 1);
    y = engine::Mathf::Clamp(y, 0, height_ - 1);
    // In a picture 4 wide, pixel (1, 3) is at 3 * 4 + 1 = 13.
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void from_json(const Json& j, SkinToneTexture& texture) {
    int width = 0;
    int height = 0;
    std::vector<engine::Color> pixels;
    FieldReader reader(j);
    reader("width", width);
    reader("height", height);
    reader("pixels", pixels);
    reader.Finish();
    // Stricter than Assign, which accepts 0 x 0 with no pixels.
    if (width < 1 || height < 1) FailAt(j, "a picture needs a width and a height of at least 1");
    SkinToneTexture read;
    if (!read.Assign(width, height, std::move(pixels)))
        FailAt(j, "'pixels' must hold width x height colours");
    texture = std::move(read);
}

void to_json(Json& j, const SkinToneTexture& texture) {
    Json out;
    FieldWriter writer(out);
    writer("width", texture.width());
    writer("height", texture.height());
    writer("pixels", texture.pixels());
    j = std::move(out);
}

}  // namespace tharnvale
