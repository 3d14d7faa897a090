/*
 * Turns text into cached white textures with SDL_ttf. Open starts the library and probes the font;
 * Get then looks up text, size and spacing, and on a miss splits the text into lines and pieces,
 * renders them, merges them on one canvas and uploads it. Fonts stay open per pixel size until
 * destruction, images until EndFrame finds them unused for too long. Failures are remembered the
 * same way, so they are not retried each frame. A pointer from Get can die in EndFrame, so it has
 * to be drawn with before that.
 */
#include "engine/desktop/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {
namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;
// About five seconds at 60 frames a second.
constexpr long long kKeepFrames = 300;

// Surface pixels as RGBA bytes (rows from the top), or empty.
std::vector<unsigned char> Rgba(SDL_Surface* surface) {
    std::vector<unsigned char> out;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!converted) return out;
    out.resize(static_cast<size_t>(converted->w) * converted->h * 4);
    // Copied row by row because a surface's pitch may be wider than its pixels; the result is
    // tightly packed.
    for (int y = 0; y < converted->h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * converted->w * 4],
                    static_cast<unsigned char*>(converted->pixels) + y * converted->pitch,
                    static_cast<size_t>(converted->w) * 4);
    SDL_FreeSurface(converted);
    return out;
}

struct Canvas {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Pixels falling outside the canvas are dropped. Alpha takes the larger value, so pieces that
    // overlap under negative spacing don't erase each other.
    void Put(const std::vector<unsigned char>& src, int w, int h, int atX, int atY) {
        for (int y = 0; y < h; ++y) {
            const int ty = atY + y;
            if (ty < 0 || ty >= height) continue;
            for (int x = 0; x < w; ++x) {
                const int tx = atX + x;
                if (tx < 0 || tx >= width) continue;
                unsigned char* d = &rgba[(static_cast<size_t>(ty) * width + tx) * 4];
                const unsigned char* s = &src[(static_cast<size_t>(y) * w + x) * 4];
                d[0] = d[1] = d[2] = 255;
                d[3] = std::max(d[3], s[3]);
            }
        }
    }
};

std::vector<std::string> Lines(const std::string& text) {
    // Starting with one line means the result is never empty: "" gives one empty line and "a\n"
    // gives two.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// Code points of a UTF-8 line, each as its own string.
std::vector<std::string> Characters(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        // The lead byte tells the length: 0xE2 of a euro sign starts three bytes. A stray
        // continuation byte counts as one, and substr stops at the end when a sequence is cut
        // short.
        size_t n = 1;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::unique_ptr<TextRenderer> TextRenderer::Open(const std::string& fontPath, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontPath, ec)) {
        if (error) *error = "font not found: " + fontPath + " (install fonts-dejavu-core)";
        return nullptr;
    }
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    // From here the destructor balances TTF_Init, also when the probe at size 24 fails. The font
    // error is copied before that happens.
    std::unique_ptr<TextRenderer> r(new TextRenderer());
    r->path_ = fontPath;
    if (!r->Font(24)) {
        if (error) *error = "cannot read the font " + fontPath + ": " + TTF_GetError();
        return nullptr;
    }
    return r;
}

TextRenderer::~TextRenderer() {
    // Fonts must be closed while the library is still running.
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* TextRenderer::Font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
    // A null is stored too, so a size that failed to open isn't tried again.
    fonts_.emplace(pixelSize, font);
    return font;
}

const TextImage* TextRenderer::Get(const std::string& text, int pixelSize, int spacingX,
                                   int spacingY) {
    if (text.empty()) return nullptr;
    auto key = std::make_tuple(text, pixelSize, spacingX, spacingY);
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    // The entry goes in before rendering, so each early return below leaves it without a texture
    // and later calls get null at once. Map nodes don't move, so the returned pointer survives
    // other insertions.
    TextImage& image = images_[key];
    image.lastUsed = frame_;
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;

    // Each line as pieces: the whole line, or one piece per character when spaced.
    struct Piece {
        std::vector<unsigned char> rgba;
        int w, h, x;
    };
    const SDL_Color white{255, 255, 255, 255};
    const int lineSkip = TTF_FontLineSkip(font) + spacingY;
    std::vector<std::vector<Piece>> lines;
    int width = 0;
    for (const std::string& line : Lines(text)) {
        std::vector<Piece> pieces;
        int x = 0;
        const std::vector<std::string> parts =
            spacingX == 0 ? std::vector<std::string>{line} : Characters(line);
        for (const std::string& part : parts) {
            if (part.empty()) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, part.c_str(), white);
            if (!s) continue;
            pieces.push_back({Rgba(s), s->w, s->h, x});
            x += s->w + spacingX;
            SDL_FreeSurface(s);
        }
        // Drops the gap after the last character: three 10-pixel characters spaced by 2 start at
        // 0, 12 and 24, and the width is 34.
        if (spacingX != 0 && x > 0) x -= spacingX;
        width = std::max(width, x);
        lines.push_back(std::move(pieces));
    }
    // The last line takes the font's height rather than a skip: 3 lines with a skip of 20 and a
    // height of 18 need 58 pixels.
    const int height = lineSkip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    if (width <= 0 || height <= 0) return nullptr;
    Canvas canvas{width, height,
                  std::vector<unsigned char>(static_cast<size_t>(width) * height * 4)};
    // White everywhere, so filtering at glyph edges never pulls in black.
    for (size_t i = 0; i < canvas.rgba.size(); i += 4)
        canvas.rgba[i] = canvas.rgba[i + 1] = canvas.rgba[i + 2] = 255;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const Piece& p : lines[i])
            canvas.Put(p.rgba, p.w, p.h, p.x, static_cast<int>(i) * lineSkip);
    image.texture = gl::UploadRgba(width, height, canvas.rgba.data());
    image.width = width;
    image.height = height;
    return &image;
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Strictly more, so an image last used in frame 0 goes when the count reaches 301.
    std::erase_if(images_,
                  [&](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
}

}  // namespace engine
