/*
 * Opens an SDL window with an OpenGL context, draws frames into an off-screen target and copies
 * them to the window. A frame runs from BeginFrame through the drawing to Present; ReadFrame takes
 * its pixels from the same target, and WritePng can store them in a file. MakeTarget builds the
 * target from width_ and height_, and Resized runs it again when they change. The GL calls need
 * the context made in Open to be current.
 */
#include "engine/desktop/desktop_window.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace engine {
namespace {

constexpr int kGlMajor = 3;
constexpr int kGlMinor = 3;

}  // namespace

// Expects image.rgba to hold width * height * 4 bytes without padding between rows.
bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    // Encoded in memory, then written with every step checked: stb's own file writer does
    // not look at what fwrite answers, so a full disk would pass for success.
    std::string png;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the string
    // through the context pointer. It appends because the data may come in pieces.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        if (error) *error = "cannot encode the frame as PNG";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Kept before fclose can overwrite it; the message below uses it when the write failed, and
    // the newer errno when only the close did.
    const int cause = errno;
    // Closed even after a failed write, and checked, because buffered bytes may reach the disk
    // only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(written ? errno : cause);
        return false;
    }
    return true;
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const std::string& title, int width, int height,
                                                   std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // The runner handles Ctrl-C itself; SDL must not turn it into a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display for a window (") + SDL_GetError() + ")");
    // Each later failure returns through this pointer, whose destructor releases whatever has been
    // made so far.
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    w->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!w->window_) return fail(std::string("cannot open a window (") + SDL_GetError() + ")");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_)
        return fail("OpenGL " + std::to_string(kGlMajor) + "." + std::to_string(kGlMinor) +
                    " core is not available (" + SDL_GetError() + ")");
    // epoxy gives ten times the major version plus the minor, so 3.3 is 33 and 4.6 passes as 46.
    if (epoxy_gl_version() < kGlMajor * 10 + kGlMinor)
        return fail("OpenGL 3.3 core is not available (the driver offers " +
                    std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + ")");
    // Frames are paced by the game loop, not by the display.
    SDL_GL_SetSwapInterval(0);
    // The size in pixels that GL draws to, which may differ from the size asked for. MakeTarget
    // depends on it.
    SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
    w->MakeTarget();
    return w;
}

DesktopWindow::~DesktopWindow() {
    if (context_) {
        // Members are destroyed only after this body, when the context is gone. Resetting the
        // handles here deletes their objects in time and leaves their own destructors nothing to
        // do.
        target_.Reset();
        color_.Reset();
        depth_.Reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Also used to replace an old target: assigning to each handle deletes the object it held. The
// previous frame is lost, so framesDrawn_ goes back to false.
void DesktopWindow::MakeTarget() {
    GLuint ids[2] = {0, 0};
    glGenRenderbuffers(2, ids);
    color_ = gl::Renderbuffer(ids[0]);
    depth_ = gl::Renderbuffer(ids[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, color_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
    // Depth and stencil share one packed buffer, hence the combined attachment point below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    target_ = gl::Framebuffer(fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth_.id());
    // New storage has undefined contents; clearing makes a read before the first frame give black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    framesDrawn_ = false;
}

void DesktopWindow::Resized(int width, int height) {
    // An empty size keeps the old target. An unchanged one does too, so a resize event that
    // repeats what RequestSize already applied does not wipe the frame.
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    MakeTarget();
}

void DesktopWindow::RequestSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    int w = 0, h = 0;
    // The window system may not grant the size asked for, so the target follows the size it
    // reports.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Resized(w, h);
}

void DesktopWindow::BeginFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.id());
    glViewport(0, 0, width_, height_);
}

void DesktopWindow::Present() {
    // The blit leaves the target intact, so ReadFrame still works after the swap. It also leaves
    // the window bound for drawing, which is why each frame must start with BeginFrame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    SDL_GL_SwapWindow(window_);
    framesDrawn_ = true;
}

Image DesktopWindow::ReadFrame() const {
    Image image;
    image.width = width_;
    image.height = height_;
    // The cast comes first so the product is computed in size_t and not in int.
    image.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> bottomUp(image.rgba.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(width_) * 4;
    // GL returns the bottom row first and Image wants the top one: with a height of 3, row 0 is
    // copied from row 2 of bottomUp.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(height_ - 1 - y) * row], row);
    // The frame is opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace engine
