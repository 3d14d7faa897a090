/*
 * Ties the window, the two drawing passes and the input feed into one engine system. Open builds
 * the parts; after that DesktopEvents calls PumpEvents at the start of a frame, and Render draws
 * the world, then the UI over it, and presents. An unset window_ marks the closed state, in which
 * PumpEvents and Render return at once and Screenshot reports a cause.
 */
#include "engine/desktop/desktop.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/desktop/desktop_input.h"
#include "engine/desktop/text_renderer.h"
#include "engine/desktop/ui_pass.h"
#include "engine/desktop/world_pass.h"
#include "engine/render/rendering.h"

namespace engine {

Desktop::Desktop(Engine& engine) : engine_(engine) {
    engine.System<DesktopEvents>();
    engine.System<Rendering>();
}

Desktop::~Desktop() {
    // Everything that holds GL objects goes while the window's context is alive.
    input_.reset();
    // The UI pass was given text_'s raw pointer, so it goes before the text renderer.
    ui_.reset();
    world_.reset();
    text_.reset();
    window_.reset();
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The required parts are built in locals and moved into the members once the last has succeeded,
// so a failed Open leaves isOpen() false and can be tried again. The local window is declared
// before the world pass and so is destroyed after it, while the context still exists.
bool Desktop::Open(const DesktopOptions& options, std::string* error) {
    if (window_) return true;
    auto window = DesktopWindow::Open(options.title, options.width, options.height, error);
    if (!window) return false;
    std::string why;
    auto world = WorldPass::Create(&why);
    if (!world) {
        if (error) *error = "the world shader does not build: " + why;
        return false;
    }
    const std::string font = options.fontPath.empty() ? kDefaultFontPath : options.fontPath;
    text_ = TextRenderer::Open(font, &why);
    if (!text_) Log::Warning("No text in the window: " + why);
    auto ui = UIPass::Create(text_.get(), &why);
    if (!ui) {
        // Already a member, so it would outlive the local window and its context if it were not
        // dropped here.
        text_.reset();
        if (error) *error = "the UI shader does not build: " + why;
        return false;
    }
    window_ = std::move(window);
    world_ = std::move(world);
    ui_ = std::move(ui);
    // A gamepad is a nicety: without the subsystem the keyboard and mouse still work.
    padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    input_ = std::make_unique<DesktopInput>(engine_);
    MatchScreen();
    if (SDL_DisplayMode mode; SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        engine_.platform().nativeWidth = mode.w;
        engine_.platform().nativeHeight = mode.h;
    }
    engine_.platform().fullScreen = false;
    Log::Info("Window open: " + std::to_string(window_->width()) + "x" +
              std::to_string(window_->height()) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Desktop::MatchScreen() {
    engine_.platform().width = window_->width();
    engine_.platform().height = window_->height();
}

void Desktop::PumpEvents() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quit_ = true;
        } else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = 0, h = 0;
                // Drawable size, not window size: on a high-DPI display the two differ, and
                // drawing needs pixels.
                SDL_GL_GetDrawableSize(window_->sdl(), &w, &h);
                window_->Resized(w, h);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                engine_.SendApplicationPause(true);
                input_->Handle(e, window_->height());  // a held cursor goes free
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.SendApplicationPause(false);
        } else {
            input_->Handle(e, window_->height());
        }
    }
    // Runs also when no event came, which is how last frame's mouse motion gets back to 0.
    input_->EndOfEvents();
    // After the loop, so that a resize read in this batch reaches Screen in the same frame.
    MatchScreen();
}

void Desktop::Render() {
    if (!window_) return;
    window_->BeginFrame();
    renderersDrawn_ = world_->Draw(engine_, window_->width(), window_->height());
    widgetsDrawn_ = ui_->Draw(engine_, window_->width(), window_->height());
    window_->Present();
}

bool Desktop::Screenshot(const std::string& path, std::string* error) const {
    if (!window_) {
        if (error) *error = "there is no window";
        return false;
    }
    // Before the first Render there is no picture to read back.
    if (!window_->framesDrawn()) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    return WritePng(path, window_->ReadFrame(), error);
}

int Desktop::bodiesDrawn() const {
    return world_ ? world_->bodiesDrawn() : 0;
}

int Desktop::fewestBodyParts() const {
    return world_ ? world_->fewestBodyParts() : 0;
}

void DesktopEvents::FrameBegin() {
    // The engine may hold no Desktop, and then there is nothing to pump.
    if (Desktop* desktop = engine_.FindSystem<Desktop>()) desktop->PumpEvents();
}

}  // namespace engine
