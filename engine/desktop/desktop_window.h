#pragma once
// The SDL window with its OpenGL 3.3 core context. Frames are drawn into an off-screen
// target of the window's size and copied to the window when presented, so the last frame
// can be read back (screenshots) at any time, not just before the buffers swap.
//
// Open() fails with one line naming what is missing: no display, or no OpenGL 3.3.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/gl_objects.h"

struct SDL_Window;

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows from the top
};

// Writes a PNG; false with the cause in `error`.
bool WritePng(const std::string& path, const Image& image, std::string* error);

class DesktopWindow {
public:
    static std::unique_ptr<DesktopWindow> Open(const std::string& title, int width, int height,
                                               std::string* error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The drawable size changed (a resize event): the frame target follows.
    void Resized(int width, int height);
    // Asks the window system for a new size; Resized follows once it is done.
    void RequestSize(int width, int height);

    // Binds the frame target; everything drawn until Present lands there.
    void BeginFrame();
    // Copies the frame to the window and swaps.
    void Present();
    // The last frame drawn.
    Image ReadFrame() const;
    bool framesDrawn() const { return framesDrawn_; }

private:
    DesktopWindow() = default;
    void MakeTarget();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    gl::Framebuffer target_;
    gl::Renderbuffer color_;
    gl::Renderbuffer depth_;
    bool framesDrawn_ = false;
};

}  // namespace engine
