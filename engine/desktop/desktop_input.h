#pragma once
// Turns what SDL reports into engine/input, between frames:
//   keys           Input::SetKey by the names in key_names.h
//   W A S D and the arrows   the axes "Horizontal" and "Vertical" (-1, 0 or 1), written
//                  when one of those keys changes, so scripts may set them too
//   mouse          position in screen pixels from the bottom-left, buttons by number, and
//                  the motion of the last batch of events as "MouseDeltaX"/"MouseDeltaY"
//                  (pixels, y up); the UI makes its pointer events from these, as it does
//                  for scripts, so there is one path for the mouse
//   gamepad        the first SDL game controller: left stick to "HorizontalJoyStick" /
//                  "VerticalJoyStick", right stick to "JoyStickDeltaX" / "JoyStickDeltaY"
//                  (up is positive, a small dead zone), buttons by name and by number
//   held cursor    while the game holds the cursor (Input::cursorHeld), SDL's relative mode:
//                  the cursor is hidden, the position stays where it was held, and only
//                  the deltas move; focus lost lets it go
//   text           typed characters go to the selected UIInput; Backspace takes the last
//                  character off and Return submits it. SDL's text input runs only while an
//                  input is selected.

#include <string>

#include <SDL.h>

#include "engine/core/math.h"

namespace engine {

class Engine;
class UIInput;

class DesktopInput {
public:
    explicit DesktopInput(Engine& engine);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // `windowHeight` in pixels, to flip y.
    void Handle(const SDL_Event& event, int windowHeight);
    // After every batch of events (once per frame).
    void EndOfEvents();

private:
    void Key(const SDL_KeyboardEvent& key);
    void MovementAxes();
    void Pad(const SDL_Event& event);
    void FollowCursorHold();
    UIInput* SelectedInput() const;

    Engine& engine_;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    Vector2 mouseDelta_;
    bool deltaShown_ = false;  // the axes hold a delta that must go back to 0
    bool typing_ = false;
    bool held_ = false;  // SDL's relative mode is on
};

}  // namespace engine
