/*
 * Runs a UI in a window and checks it from outside: pixels of a screenshot, counted callbacks and
 * the state that input leaves behind. A test changes a widget or pushes SDL events, lets Frames
 * run so that the change is handled and drawn, and only then takes a Shot or reads state. Widget
 * positions are converted to screen pixels through the UI root, so the same points serve for
 * sampling colours and aiming the mouse.
 */
#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_path.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_templates.h"
#include "engine/ui/ui_widget.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

const Color kPlay{0.1f, 0.8f, 0.3f, 1.0f};  // as tests/data/ui/DesktopWindow.json paints them
const Color kQuit{0.9f, 0.2f, 0.6f, 1.0f};

// The window template of tests/data/ui/DesktopWindow.json under a UI root, over black.
class UIWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        SceneObject& rootObject = engine().CreateObject("UIRoot");
        root_ = rootObject.AddComponent<UIRoot>();
        rootObject.AddComponent<UICamera>();
        UICallbackTable table;
        // The callbacks count instead of setting a flag, so a test can also catch one that runs
        // twice.
        table.Add("OnPlay", Action<>([this] { ++plays_; }));
        table.Add("OnName", Action<>([this] { ++names_; }));
        std::string error;
        window_ = engine().System<UITemplates>().Build("DesktopWindow", &rootObject.transform(),
                                                       table, &error);
        ASSERT_TRUE(window_) << error;
        Frames(2);
    }
    // The centre of a widget of the window, in screen pixels.
    Vector2 Centre(const std::string& path) {
        // A wrong path records a failure and yields (0, 0), so the test goes on to report its
        // other checks.
        SceneObject* o = FindUIObject(engine(), "DesktopWindow/" + path);
        EXPECT_TRUE(o) << path;
        return o ? root_->WorldToScreen(o->GetComponent<UIWidget>()->worldCenter()) : Vector2();
    }
    // The path must name an object of the window that carries a T.
    template <class T>
    T& Widget(const std::string& path) {
        return *FindUIObject(engine(), "DesktopWindow/" + path)->GetComponent<T>();
    }
    // Pixels of the widget's rectangle that differ between two shots.
    int Changed(const Image& a, const Image& b, const std::string& path) {
        // Corners 0 and 2 are opposite ones, and corner 0 must map to the smaller x and y:
        // otherwise the loops would not run and the count would be 0.
        const auto corners = Widget<UIWidget>(path).worldCorners();
        const Vector2 lo = root_->WorldToScreen(corners[0]), hi = root_->WorldToScreen(corners[2]);
        int changed = 0;
        for (float y = lo.y; y < hi.y; y += 1.0f)
            for (float x = lo.x; x < hi.x; x += 1.0f)
                changed += !(PixelAt(a, {x, y}) == PixelAt(b, {x, y}));
        return changed;
    }

    UIRoot* root_ = nullptr;
    SceneObject* window_ = nullptr;
    int plays_ = 0;
    int names_ = 0;
};

// Over black, a colour under the window's quarter-black shade.
Color Shaded(const Color& c) {
    // A quarter of black leaves three quarters of the colour: a channel of 0.8 becomes 0.6, and
    // black stays black.
    return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, 1.0f};
}

// Offsets are in UI units times pixelScale, because the centre is already in pixels. From the
// centre, 66.7 units sideways is within the half width of 200, while 100 units along y is 20 past
// the half height of 80.
TEST_F(UIWindow, ButtonsShowTheirColourAtTheirRectangles) {
    const Image image = Shot();
    for (const auto& [path, colour] : {std::pair{"Play", kPlay}, std::pair{"Quit", kQuit}}) {
        const Vector2 c = Centre(path);
        EXPECT_TRUE(PixelAt(image, c).Near(colour))
            << path << " " << ::testing::PrintToString(PixelAt(image, c));
        // The buttons are 400 x 160 of 1920 x 1080: a third of the way out is still inside.
        const float inside = 200.0f / 3.0f * root_->pixelScale();
        EXPECT_TRUE(PixelAt(image, c + Vector2(inside, 0)).Near(colour)) << path;
        // Beyond the edge only the shade over black shows.
        EXPECT_TRUE(
            PixelAt(image, c + Vector2(0, 100 * root_->pixelScale())).Near(Shaded(Color::black())))
            << path;
    }
}

TEST_F(UIWindow, ALabelsTextChangesThePixelsOfItsRectangle) {
    const Image empty = Shot();
    Widget<UILabel>("Title").SetText("Tharnvale");
    Frames(1);
    const Image first = Shot();
    EXPECT_GT(Changed(empty, first, "Title"), 200);
    // The second text is compared with the first, not with the empty label, so text that was drawn
    // once and never refreshed would fail.
    Widget<UILabel>("Title").SetText("Welcome");
    Frames(1);
    EXPECT_GT(Changed(first, Shot(), "Title"), 200);
    // And nothing outside the label moved.
    EXPECT_EQ(Changed(empty, Shot(), "Play"), 0);
}

TEST_F(UIWindow, AFadedWidgetShowsThroughItsAlpha) {
    // With black behind the button, blending leaves the colour times its alpha: red 0.9 shows as
    // 0.45.
    Widget<UIWidget>("Quit").SetAlpha(0.5f);
    Frames(1);
    const Rgb at = PixelAt(Shot(), Centre("Quit"));
    EXPECT_TRUE(at.Near({kQuit.r * 0.5f, kQuit.g * 0.5f, kQuit.b * 0.5f, 1}, 4))
        << ::testing::PrintToString(at);
}

TEST_F(UIWindow, AResizedWindowKeepsTheReferenceScreenFitted) {
    desktop().window()->RequestSize(400, 400);
    // The size is only requested above, so frames must run before the new one is read.
    Frames(2);
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 400);
    const Image image = Shot();
    ASSERT_EQ(image.width, 400);
    // 1920 wide fitted into 400: both buttons still show, at their new places.
    const Vector2 play = Centre("Play"), quit = Centre("Quit");
    // The width decides the scale: 400 / 1920 is about 0.208 pixels a unit, so Play, 500 units
    // left of the middle, lands near 200 - 104 = 96.
    EXPECT_NEAR(play.x, 200 - 500 * 400.0f / 1920.0f, 1.0f);
    EXPECT_TRUE(PixelAt(image, play).Near(kPlay)) << ::testing::PrintToString(PixelAt(image, play));
    EXPECT_TRUE(PixelAt(image, quit).Near(kQuit));
}

TEST_F(UIWindow, AClickFromTheWindowSystemRunsTheButtonsCallback) {
    const Vector2 play = Centre("Play");
    PushMouse(SDL_MOUSEMOTION, play);
    PushMouse(SDL_MOUSEBUTTONDOWN, play);
    Frames(1);
    // The press alone must not click; the callback belongs to the release over the same button.
    EXPECT_EQ(plays_, 0);
    PushMouse(SDL_MOUSEBUTTONUP, play);
    Frames(1);
    EXPECT_EQ(plays_, 1);
    // A press on the other button and a release off it click nothing.
    PushMouse(SDL_MOUSEBUTTONDOWN, Centre("Quit"));
    Frames(1);
    PushMouse(SDL_MOUSEBUTTONUP, {5, 5});
    Frames(1);
    EXPECT_EQ(plays_, 1);
}

TEST_F(UIWindow, TypedTextGoesToTheSelectedInputAndReturnSubmitsIt) {
    const Vector2 field = Centre("Name");
    // Press and release arrive within one frame and must still select the field.
    PushMouse(SDL_MOUSEBUTTONDOWN, field);
    PushMouse(SDL_MOUSEBUTTONUP, field);
    Frames(1);
    ASSERT_TRUE(Widget<UIInput>("Name").isSelected());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "Bjorn!");
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    // Both events reach the same frame and must be applied in the order pushed: the backspace
    // takes the "!" only if the text came first.
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_EQ(Widget<UIInput>("Name").text(), "Bjorn");
    EXPECT_EQ(Widget<UILabel>("Name/Text").text(), "Bjorn");
    // The event is reused with another scancode, so it is still a key press.
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_EQ(names_, 1);
}

TEST_F(UIWindow, KeysAndTheMovementAxesComeFromTheKeyboard) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_D;
    SDL_PushEvent(&key);
    key.key.keysym.scancode = SDL_SCANCODE_UP;
    SDL_PushEvent(&key);
    Frames(1);
    Input& input = engine().System<Input>();
    EXPECT_TRUE(input.GetKeyDown("D"));
    EXPECT_TRUE(input.GetKey("UpArrow"));
    EXPECT_EQ(input.GetAxis(InputAxes::Horizontal), 1.0f);
    EXPECT_EQ(input.GetAxis(InputAxes::Vertical), 1.0f);
    // The event still holds the Up scancode, so only Up is released and D stays held. One frame
    // later D no longer counts as newly pressed, yet GetKey still reports it.
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_EQ(input.GetAxis(InputAxes::Vertical), 0.0f);
    EXPECT_FALSE(input.GetKeyDown("D"));
    EXPECT_TRUE(input.GetKey("D"));
}

// Closing only raises a request that the owner of the run can read; the frame that handles it
// still completes.
TEST_F(UIWindow, ClosingTheWindowAsksTheRunToStop) {
    EXPECT_FALSE(desktop().quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_TRUE(desktop().quitRequested());
}

class NoFontWindow : public WindowTest {
protected:
    void SetUp() override {
        // The path has to be set before the base SetUp, which is where the missing font gets
        // reported.
        fontPath_ = "/nonexistent/font.ttf";
        WindowTest::SetUp();
    }
    // As a member it exists before SetUp runs, so it catches messages logged during the start.
    LogCapture log_;
};

TEST_F(NoFontWindow, SaysWhichFontIsMissingAndStillDraws) {
    EXPECT_TRUE(log_.Contains("font not found: /nonexistent/font.ttf"))
        << ::testing::PrintToString(log_.texts());
    SceneObject& rootObject = engine().CreateObject("UIRoot");
    rootObject.AddComponent<UIRoot>();
    engine()
        .CreateObject("Label", &rootObject.transform())
        .AddComponent<UILabel>()
        ->SetText("Hello");
    Frames(2);
    // The label counts as drawn even without its font, and the root adds nothing to the count.
    EXPECT_EQ(desktop().widgetsDrawn(), 1);
}

}  // namespace
}  // namespace engine::testing
