#pragma once
// The desktop back end of an engine: a window that shows the world and the widget trees
// each frame and feeds engine/input from the keyboard, mouse and gamepad.
//
// Per frame: before Input takes what was fed (FrameBegin, through DesktopEvents) the
// window's events are read: input, resizes (which set Screen's width and height to the
// window's pixels) and the close button (quitRequested). In the render phase, after every
// other system, the world is drawn from the main camera (world_pass.h) and the UI over it
// (ui_pass.h), and the frame is shown. The window keeps Screen's size: a size the game
// asks for with Screen::SetResolution lasts until the next frame's events.
//
// Open() fails, with one line naming what is missing (a display, OpenGL 3.3), and the
// engine then runs on headless; without the font, labels are not drawn (said once).

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/desktop/desktop_window.h"

namespace engine {

class DesktopInput;
class TextRenderer;
class UIPass;
class WorldPass;

struct DesktopOptions {
    std::string title = "Tharnvale";
    int width = 1280;
    int height = 720;
    std::string fontPath;  // empty: the DejaVu font fonts-dejavu-core installs
};

class Desktop : public EngineSystem {
public:
    explicit Desktop(Engine& engine);
    ~Desktop() override;
    int Priority() const override { return 1000; }  // draws what every other system settled

    bool Open(const DesktopOptions& options, std::string* error);
    bool isOpen() const { return window_ != nullptr; }
    DesktopWindow* window() const { return window_.get(); }

    // Reads the window's pending events (DesktopEvents calls it at the start of a frame).
    void PumpEvents();
    void Render() override;
    bool quitRequested() const { return quit_; }

    // A PNG of the last frame drawn; false with the cause.
    bool Screenshot(const std::string& path, std::string* error) const;

    int renderersDrawn() const { return renderersDrawn_; }
    int widgetsDrawn() const { return widgetsDrawn_; }
    // Bodies in the last frame and the fewest parts (meshes and what it holds) drawn for one.
    int bodiesDrawn() const;
    int fewestBodyParts() const;

private:
    void MatchScreen();

    Engine& engine_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<WorldPass> world_;
    std::unique_ptr<UIPass> ui_;
    std::unique_ptr<DesktopInput> input_;
    bool quit_ = false;
    bool padsStarted_ = false;
    int renderersDrawn_ = 0;
    int widgetsDrawn_ = 0;
};

// Reads the window's events before Input takes them for the frame.
class DesktopEvents : public EngineSystem {
public:
    explicit DesktopEvents(Engine& engine) : engine_(engine) {}
    int Priority() const override { return -2000; }
    void FrameBegin() override;

private:
    Engine& engine_;
};

}  // namespace engine
