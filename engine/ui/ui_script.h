#pragma once
// Driver-script commands that play the UI by widget path (see ui_path.h):
//   press PATH              a touch goes down at the widget's centre (one frame)
//   release PATH            the touch that pressed PATH comes up (one frame)
//   click PATH              down, then up a frame later (two frames)
//   drag PATH DX DY         moves the touch holding PATH by DX, DY pixels (one frame); when
//                           nothing holds it: down, move, up (three frames)
//   slide PATH VALUE        presses a slider's track where it shows VALUE (0..1) and lets
//                           go (two frames; three at the ends, where the touch goes down
//                           just inside the track and moves past its end before letting go)
//   type PATH "text"        sets a text input's text, as if typed
//   submit PATH             submits a text input
//   check PATH text|alpha|sprite|active|value VALUE
//                           fails the run unless the widget shows VALUE: a label's drawn
//                           text or an input's text; a widget's or panel's own alpha; a
//                           sprite's or picture's name; active in the hierarchy (true or
//                           false); a bar's, slider's or toggle's value
//   check PATH pressable true|false
//                           the widget's collider takes touches (enabled and active)
//   check PATH position X,Y the object's local position, within 0.01
//   debug-press LABEL       presses the debug pass's button of that label (debug_gui.h) for
//                           its next pass; fails naming the labels the last pass drew
//   call PATH COMMAND       runs a component's named editor command (editor_commands.h)
//                           on the object at PATH (a scene path or a widget path)
// Touches go through the real routing, so whatever lies on top of the widget (a blocker, a
// pop-up) gets them instead. Script touches use finger ids from 1000 up.
// The commands exist once the UI's systems do: create UIEvents before a script is checked.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

struct ScriptStep;

class UIScriptCommands : public EngineSystem {
public:
    explicit UIScriptCommands(Engine& engine);
    // The next step of a gesture is fed after each frame, so every step gets its own frame.
    void FrameEnd() override;

private:
    struct Held {
        int finger = 0;
        Vector2 position;
    };
    using Args = std::vector<std::string>;

    ScriptStep Press(const Args& a);
    ScriptStep Release(const Args& a);
    ScriptStep Click(const Args& a);
    ScriptStep Drag(const Args& a);
    ScriptStep Slide(const Args& a);
    ScriptStep Type(const Args& a);
    ScriptStep Submit(const Args& a);
    ScriptStep Check(const Args& a);
    ScriptStep DebugPress(const Args& a);
    ScriptStep Call(const Args& a);
    // The widget's centre in screen pixels, or an error.
    ScriptStep Centre(const std::string& path, Vector2* out) const;

    Engine& engine_;
    std::deque<std::function<void()>> queued_;
    std::map<std::string, Held> held_;
    int nextFinger_ = 1000;
};

}  // namespace engine
