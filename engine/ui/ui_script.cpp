/*
 * Plays the UI by feeding scripted touches into Input, and reads widget state back to compare it
 * with what a script expects. The constructor registers the commands with the ScriptDriver; a
 * handler answers with a ScriptStep that carries either an error text or a number of frames.
 * Gestures longer than one frame open their touch at once and push the remaining steps onto
 * queued_, which FrameEnd works off one entry at a time. Touches opened by Press stay in held_
 * across commands until Release ends them, and Drag looks there first to decide whether to move
 * such a touch or make its own.
 */
#include "engine/ui/ui_script.h"

#include <cmath>

#include "engine/core/editor_commands.h"
#include "engine/core/text/number_text.h"
#include "engine/input/input.h"
#include "engine/runner/script.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_path.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_toggle.h"
#include "engine/ui/ui_widget.h"

namespace engine {
namespace {

// Shown floats rarely equal the decimal typed in a script, so checks allow a margin: with this
// one, an expected alpha of 0.5 accepts 0.4995 and rejects 0.502.
constexpr float kAlphaTolerance = 0.001f;
constexpr float kValueTolerance = 0.0001f;
constexpr float kPositionTolerance = 0.01f;

ScriptStep Frames(long long n) {
    ScriptStep s;
    s.frames = n;
    return s;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

ScriptStep Mismatch(const std::string& path, const std::string& what, const std::string& expected,
                    const std::string& shown) {
    return ScriptStep::Fail("check " + path + " " + what + ": expected " + Quote(expected) +
                            ", shows " + Quote(shown));
}

// A difference equal to the tolerance still passes. On a mismatch the message repeats the word as
// the script wrote it, not the parsed number.
ScriptStep CheckNumber(const std::string& path, const std::string& what, const std::string& word,
                       float shown, float tolerance) {
    auto expected = ScriptNumber(word);
    if (!expected)
        return ScriptStep::Fail("check " + path + " " + what + " needs a number, got '" + word +
                                "'");
    if (std::fabs(*expected - shown) > tolerance)
        return Mismatch(path, what, word, NumberText::FormatFloat(shown));
    return {};
}

// Only these two exact words count. Anything else, such as "True" or "1", gives nullopt, so
// callers can report a bad word instead of taking it for false.
std::optional<bool> ParseBool(const std::string& word) {
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

// "X,Y": two numbers with a comma and no blank between them.
std::optional<Vector2> ParsePoint(const std::string& word) {
    // The first comma splits the word: "12,-5" gives "12" for x and "-5" for y. Either half
    // failing to parse rejects the whole point.
    const size_t comma = word.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = ScriptNumber(word.substr(0, comma)), y = ScriptNumber(word.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vector2(*x, *y);
}

// Used by the messages of both CheckCheck and Check. A new kind has to be added here, to the
// comparisons at the end of CheckCheck and as a branch in Check.
constexpr const char* kCheckKinds =
    "text, alpha, sprite, active, value, fill, pressable or position";

// Argument checkers like this one are handed to Register beside the handler. They return an empty
// string when the words are fine and the error message otherwise, and they look at the words
// alone, not at the scene.
std::string CheckDrag(const std::vector<std::string>& a) {
    if (!ScriptNumber(a[1]) || !ScriptNumber(a[2])) return "drag needs two numbers DX DY";
    return {};
}

std::string CheckSlide(const std::vector<std::string>& a) {
    auto v = ScriptNumber(a[1]);
    if (!v || *v < 0.0f || *v > 1.0f)
        return "slide " + a[0] + " takes a value from 0 to 1, got '" + a[1] + "'";
    return {};
}

// The word after "value" is not tested here because its form depends on the widget: a number for a
// bar or slider, true or false for a toggle. "text" and "sprite" accept any word.
std::string CheckCheck(const std::vector<std::string>& a) {
    const std::string& what = a[1];
    if (what == "active" && !ParseBool(a[2]))
        return "check " + a[0] + " active takes true or false, got '" + a[2] + "'";
    if ((what == "alpha" || what == "fill") && !ScriptNumber(a[2]))
        return "check " + a[0] + " " + what + " needs a number, got '" + a[2] + "'";
    if (what == "pressable" && !ParseBool(a[2]))
        return "check " + a[0] + " pressable takes true or false, got '" + a[2] + "'";
    if (what == "position" && !ParsePoint(a[2]))
        return "check " + a[0] + " position takes X,Y, got '" + a[2] + "'";
    if (what != "text" && what != "alpha" && what != "sprite" && what != "active" &&
        what != "value" && what != "fill" && what != "pressable" && what != "position")
        return "check takes " + std::string(kCheckKinds) + ", got '" + what + "'";
    return {};
}

}  // namespace

UIScriptCommands::UIScriptCommands(Engine& engine) : engine_(engine) {
    // Without a driver nothing is registered, so queued_ stays empty and FrameEnd has nothing to
    // do.
    ScriptDriver* driver = engine.FindSystem<ScriptDriver>();
    if (!driver) return;
    // The handlers index their arguments without testing the size, so the counts given here must
    // cover the highest index each one reads. The lambdas hold this object's address, so it must
    // still exist whenever the driver runs them.
    driver->Register("press", 1, 1, [this](const Args& a) { return Press(a); });
    driver->Register("release", 1, 1, [this](const Args& a) { return Release(a); });
    driver->Register("click", 1, 1, [this](const Args& a) { return Click(a); });
    driver->Register(
        "drag", 3, 3, [this](const Args& a) { return Drag(a); }, CheckDrag);
    driver->Register(
        "slide", 2, 2, [this](const Args& a) { return Slide(a); }, CheckSlide);
    driver->Register("type", 2, 2, [this](const Args& a) { return Type(a); });
    driver->Register("submit", 1, 1, [this](const Args& a) { return Submit(a); });
    driver->Register(
        "check", 3, 3, [this](const Args& a) { return Check(a); }, CheckCheck);
    driver->Register("debug-press", 1, 1, [this](const Args& a) { return DebugPress(a); });
    driver->Register("call", 2, 2, [this](const Args& a) { return Call(a); });
}

ScriptStep UIScriptCommands::DebugPress(const std::vector<std::string>& a) {
    DebugGui& gui = engine_.System<DebugGui>();
    if (gui.Press(a[0])) return {};
    std::string seen;
    // Builds the quoted list for the error message: labels A and B come out as "A", "B", and an
    // empty pass is reported as none.
    for (const DebugGui::Control& c : gui.lastPass())
        seen += (seen.empty() ? "\"" : ", \"") + c.label + "\"";
    return ScriptStep::Fail("debug-press: expected a debug button \"" + a[0] + "\", saw " +
                            (seen.empty() ? "none" : seen));
}

ScriptStep UIScriptCommands::Call(const std::vector<std::string>& a) {
    // The scene path is tried first, so it wins when the same text would also match a widget path.
    SceneObject* object = engine_.Find(a[0]);
    if (!object) object = FindUIObject(engine_, a[0]);
    if (!object) return ScriptStep::Fail("call: no object at '" + a[0] + "'");
    std::vector<std::string> offered;
    if (RunEditorCommand(*object, a[1], &offered)) return {};
    std::string seen;
    for (const std::string& name : offered) seen += (seen.empty() ? "" : ", ") + name;
    return ScriptStep::Fail("call: expected a command " + a[1] + " on '" + a[0] + "', saw " +
                            (seen.empty() ? "none" : seen));
}

void UIScriptCommands::FrameEnd() {
    if (queued_.empty()) return;
    // The step is moved out and removed before it runs, so it can't run twice and may itself add
    // to the queue. Running just one per call is what keeps a move and the lift after it in
    // separate frames.
    auto next = std::move(queued_.front());
    queued_.pop_front();
    next();
}

// Writes *out only on success. The errors name no command, so callers put their own prefix in
// front, as in "press: no widget at ...".
ScriptStep UIScriptCommands::Centre(const std::string& path, Vector2* out) const {
    SceneObject* object = FindUIObject(engine_, path);
    if (!object) return ScriptStep::Fail("no widget at '" + path + "'");
    if (!object->activeInHierarchy())
        return ScriptStep::Fail("widget '" + path + "' is not active");
    const UIRoot* root = object->GetComponentInParent<UIRoot>();
    if (!root) return ScriptStep::Fail("widget '" + path + "' is not under a UIRoot");
    // The object's own origin is the last resort. A widget's centre is preferred, then the centre
    // of a collider's rectangle, because the origin need not lie in the middle of either.
    Vector3 world = object->transform().position();
    if (const UIWidget* w = object->GetComponent<UIWidget>())
        world = w->worldCenter();
    else if (const UICollider* c = object->GetComponent<UICollider>())
        world = object->transform().TransformPoint(Vector3(c->localRect().center()));
    *out = root->WorldToScreen(world);
    return {};
}

ScriptStep UIScriptCommands::Press(const Args& a) {
    // The key is the path exactly as written, so Release and Drag find the touch only when they
    // spell the path the same way.
    if (held_.count(a[0])) return ScriptStep::Fail("press: '" + a[0] + "' is already pressed");
    Vector2 at;
    if (ScriptStep s = Centre(a[0], &at); !s.error.empty())
        return ScriptStep::Fail("press: " + s.error);
    // The position is kept with the finger because later drags are relative to it.
    const Held held{nextFinger_++, at};
    held_[a[0]] = held;
    engine_.System<Input>().BeginTouch(held.finger, at);
    return Frames(1);
}

ScriptStep UIScriptCommands::Release(const Args& a) {
    auto it = held_.find(a[0]);
    if (it == held_.end())
        return ScriptStep::Fail("release: '" + a[0] + "' was not pressed by the script");
    engine_.System<Input>().EndTouch(it->second.finger);
    // The finger id is read through the iterator above, so the entry can only be erased
    // afterwards.
    held_.erase(it);
    return Frames(1);
}

ScriptStep UIScriptCommands::Click(const Args& a) {
    if (held_.count(a[0])) return ScriptStep::Fail("click: '" + a[0] + "' is already pressed");
    Vector2 at;
    if (ScriptStep s = Centre(a[0], &at); !s.error.empty())
        return ScriptStep::Fail("click: " + s.error);
    // This touch is not entered in held_: the queued step ends it, and a later "release" of the
    // same path finds nothing to lift.
    const int finger = nextFinger_++;
    engine_.System<Input>().BeginTouch(finger, at);
    // The finger is captured by value because the step runs after this method has returned.
    queued_.push_back([this, finger] { engine_.System<Input>().EndTouch(finger); });
    return Frames(2);
}

ScriptStep UIScriptCommands::Drag(const Args& a) {
    // CheckDrag only reports whether the words are numbers and passes no values on, so they are
    // parsed again here.
    auto dx = ScriptNumber(a[1]), dy = ScriptNumber(a[2]);
    if (!dx || !dy) return ScriptStep::Fail("drag needs two numbers DX DY");
    const Vector2 delta(*dx, *dy);
    Input& input = engine_.System<Input>();
    if (auto it = held_.find(a[0]); it != held_.end()) {
        // The stored position moves along, so drags add up: pressed at (400, 300), "drag 50 0" and
        // then "drag 0 -20" take the finger to (450, 300) and (450, 280).
        it->second.position = it->second.position + delta;
        input.MoveTouch(it->second.finger, it->second.position);
        return Frames(1);
    }
    Vector2 at;
    if (ScriptStep s = Centre(a[0], &at); !s.error.empty())
        return ScriptStep::Fail("drag: " + s.error);
    const int finger = nextFinger_++;
    input.BeginTouch(finger, at);
    // The destination is fixed now, from the centre at the time of the command, so the widget
    // moving under the finger does not change where the drag ends.
    queued_.push_back(
        [this, finger, to = at + delta] { engine_.System<Input>().MoveTouch(finger, to); });
    queued_.push_back([this, finger] { engine_.System<Input>().EndTouch(finger); });
    return Frames(3);
}

// Works backwards from UISlider::ValueAt: it finds the screen point whose value would be the
// wanted one and touches there, leaving the slider to set itself. On a track 200 units wide
// starting at x = -100, 0.25 gives local x = -50, which the slider reads as (-50 + 100) / 200 =
// 0.25.
ScriptStep UIScriptCommands::Slide(const Args& a) {
    auto value = ScriptNumber(a[1]);
    if (!value || *value < 0.0f || *value > 1.0f)
        return ScriptStep::Fail("slide " + a[0] + " takes a value from 0 to 1, got '" + a[1] + "'");
    if (held_.count(a[0])) return ScriptStep::Fail("slide: '" + a[0] + "' is already pressed");
    SceneObject* object = FindUIObject(engine_, a[0]);
    if (!object) return ScriptStep::Fail("slide: no widget at '" + a[0] + "'");
    const UISlider* slider = object->GetComponent<UISlider>();
    if (!slider) return ScriptStep::Fail("slide: no slider at '" + a[0] + "'");
    if (!object->activeInHierarchy())
        return ScriptStep::Fail("slide: widget '" + a[0] + "' is not active");
    const UIWidget* track = slider->track();
    // A slider may have neither a widget of its own nor a foreground, so the track is tested
    // before its root is asked for.
    const UIRoot* root = track ? track->root() : nullptr;
    if (!root) return ScriptStep::Fail("slide: slider '" + a[0] + "' has no track under a UIRoot");
    const UIRect r = track->localRect();
    const bool vertical = slider->vertical();
    // `along` is a share of the track's length and may lie outside 0..1, which gives a point
    // beyond the track's end.
    auto screenAt = [&](float along) {
        const Vector2 local = vertical ? Vector2(r.center().x, r.min.y + r.height() * along)
                                       : Vector2(r.min.x + r.width() * along, r.center().y);
        return root->WorldToScreen(track->transform().TransformPoint(Vector3(local)));
    };
    // An end of the track is its edge, where a touch may miss it by a rounding: the touch
    // goes down a hair inside and moves past the end, where the slider reads the end exactly.
    const float length = vertical ? r.height() : r.width();
    // Turns 0.01 UI units into a share of the length: 0.00005 for a track 200 long. A track
    // without length gets no inset, which avoids dividing by zero.
    const float inset = length > 0.0f ? 0.01f / length : 0.0f;
    const bool atEnd = *value <= inset || *value >= 1.0f - inset;
    const float down = Mathf::Clamp(*value, inset, 1.0f - inset);
    const int finger = nextFinger_++;
    engine_.System<Input>().BeginTouch(finger, screenAt(down));
    if (atEnd) {
        // The half the value lies in tells which end is meant. ValueAt clamps what it reads, so
        // -0.01 becomes exactly 0 and 1.01 exactly 1.
        const Vector2 past = screenAt(*value < 0.5f ? -0.01f : 1.01f);
        queued_.push_back(
            [this, finger, past] { engine_.System<Input>().MoveTouch(finger, past); });
    }
    queued_.push_back([this, finger] { engine_.System<Input>().EndTouch(finger); });
    return Frames(atEnd ? 3 : 2);
}

// Goes straight to the input component without a touch, so unlike Press it does not ask whether
// the widget is active or covered by another.
ScriptStep UIScriptCommands::Type(const Args& a) {
    SceneObject* object = FindUIObject(engine_, a[0]);
    UIInput* input = object ? object->GetComponent<UIInput>() : nullptr;
    if (!input) return ScriptStep::Fail("type: no text input at '" + a[0] + "'");
    input->SetText(a[1]);
    return {};
}

ScriptStep UIScriptCommands::Submit(const Args& a) {
    SceneObject* object = FindUIObject(engine_, a[0]);
    UIInput* input = object ? object->GetComponent<UIInput>() : nullptr;
    if (!input) return ScriptStep::Fail("submit: no text input at '" + a[0] + "'");
    input->Submit();
    return {};
}

// Compares one property of the object with the expected word. Where several components could
// answer, the first one asked wins: a label before a text input, a widget before a panel, a sprite
// before a texture.
ScriptStep UIScriptCommands::Check(const Args& a) {
    const std::string& path = a[0];
    const std::string& what = a[1];
    const std::string& expected = a[2];
    SceneObject* object = FindUIObject(engine_, path);
    if (!object) return ScriptStep::Fail("check: no widget at '" + path + "'");
    // Reports a missing component, which is a different failure from showing the wrong value:
    // "check PATH fill: the widget has no sprite".
    auto lacks = [&](const char* needs) {
        return ScriptStep::Fail("check " + path + " " + what + ": the widget has no " + needs);
    };
    if (what == "text") {
        std::string shown;
        if (const UILabel* l = object->GetComponent<UILabel>())
            shown = l->renderedText();
        else if (const UIInput* in = object->GetComponent<UIInput>())
            shown = in->text();
        else
            return lacks("label or text input");
        // Text has to match exactly, including case and blanks. The default ScriptStep has no
        // error and so counts as a pass.
        return shown == expected ? ScriptStep{} : Mismatch(path, what, expected, shown);
    }
    if (what == "alpha") {
        if (const UIWidget* w = object->GetComponent<UIWidget>())
            return CheckNumber(path, what, expected, w->alpha(), kAlphaTolerance);
        if (const UIPanel* p = object->GetComponent<UIPanel>())
            return CheckNumber(path, what, expected, p->alpha(), kAlphaTolerance);
        return lacks("widget or panel");
    }
    if (what == "sprite") {
        std::string shown;
        if (const UISprite* s = object->GetComponent<UISprite>())
            shown = s->spriteName();
        else if (const UITexture* t = object->GetComponent<UITexture>())
            shown = t->texture();
        else
            return lacks("sprite or picture");
        return shown == expected ? ScriptStep{} : Mismatch(path, what, expected, shown);
    }
    if (what == "active") {
        auto want = ParseBool(expected);
        if (!want)
            return ScriptStep::Fail("check " + path + " active takes true or false, got '" +
                                    expected + "'");
        const bool shown = object->activeInHierarchy();
        return shown == *want ? ScriptStep{}
                              : Mismatch(path, what, expected, shown ? "true" : "false");
    }
    if (what == "value") {
        // Sliders are covered here too, since UISlider derives from UIProgressBar.
        if (const UIProgressBar* bar = object->GetComponent<UIProgressBar>())
            return CheckNumber(path, what, expected, bar->value(), kValueTolerance);
        if (const UIToggle* toggle = object->GetComponent<UIToggle>()) {
            // A toggle is compared as a word, so "1" does not match a toggle that is on.
            const std::string shown = toggle->value() ? "true" : "false";
            return shown == expected ? ScriptStep{} : Mismatch(path, what, expected, shown);
        }
        return lacks("bar, slider or toggle");
    }
    if (what == "fill") {
        if (const UISprite* s = object->GetComponent<UISprite>())
            return CheckNumber(path, what, expected, s->fillAmount(), kValueTolerance);
        return lacks("sprite");
    }
    if (what == "pressable") {
        auto want = ParseBool(expected);
        if (!want)
            return ScriptStep::Fail("check " + path + " pressable takes true or false, got '" +
                                    expected + "'");
        const UICollider* collider = object->GetComponent<UICollider>();
        if (!collider) return lacks("collider");
        // Both parts matter: an enabled collider under an inactive parent still counts as not
        // pressable.
        const bool shown = collider->enabled() && object->activeInHierarchy();
        return shown == *want ? ScriptStep{}
                              : Mismatch(path, what, expected, shown ? "true" : "false");
    }
    if (what == "position") {
        auto want = ParsePoint(expected);
        if (!want)
            return ScriptStep::Fail("check " + path + " position takes X,Y, got '" + expected +
                                    "'");
        // Local position is relative to the parent, and z is ignored. Each axis is judged alone:
        // for an expected 10,20, a shown 10.005,20 passes and 10.02,20 fails.
        const Vector3 at = object->transform().localPosition();
        if (std::fabs(at.x - want->x) > kPositionTolerance ||
            std::fabs(at.y - want->y) > kPositionTolerance)
            return Mismatch(path, what, expected,
                            NumberText::FormatFloat(at.x) + "," + NumberText::FormatFloat(at.y));
        return {};
    }
    return ScriptStep::Fail("check takes " + std::string(kCheckKinds) + ", got '" + what + "'");
}

}  // namespace engine
