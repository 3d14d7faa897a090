// The screens a new player meets, as the game executable draws them in a window: the
// tharnvale binary plays tests/scripts/ui_screens.txt on a virtual display at each window
// size the game is played at, photographing the terms, the sign-in buttons, the offline
// warning, the lobby and the heads-up display. The pictures of the run stay in
// build/<preset>/ui-screens/WxH/ for a person to look at.
//
// Where each label lies on screen comes from its template, built at the same size under the
// game's UI root; what its rectangle shows is then read from the picture. A label reads
// when its text is there (enough pixels stand out from the rectangle's background, its most
// common colour) and stands out enough (its strongest pixel against that background at a
// contrast of at least 4.5:1).

#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/ui_object_configurator.h"
#include "virtual_display.h"

namespace engine::testing {
namespace {

constexpr float kMinContrast = 4.5f;
// Pixels of a label's rectangle that must stand out for its text to count as drawn, per
// 1000 square pixels of letter height: "OK" at the smallest window still has more.
constexpr int kMinTextPixels = 60;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Color At(int x, int yFromBottom) const {
        const int y = height - 1 - yFromBottom;
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

std::optional<Picture> Load(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!pixels) return std::nullopt;
    Picture p{w, h, std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(w) * h * 3)};
    stbi_image_free(pixels);
    return p;
}

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Contrast(const Color& a, const Color& b) {
    auto l = [](const Color& c) {
        return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
    };
    const float la = l(a), lb = l(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct Reading {
    int textPixels = 0;
    float contrast = 1.0f;
    Color background;
};

// What a rectangle of the picture (screen pixels, bottom-left origin) shows.
Reading Read(const Picture& p, const UIRect& r) {
    const int x0 = std::max(0, static_cast<int>(std::ceil(r.min.x)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(r.min.y)));
    const int x1 = std::min(p.width, static_cast<int>(std::floor(r.max.x)));
    const int y1 = std::min(p.height, static_cast<int>(std::floor(r.max.y)));
    std::map<int, int> counts;  // colours quantised to 4 bits a channel
    auto key = [](const Color& c) {
        return (static_cast<int>(c.r * 15.0f + 0.5f) << 8) |
               (static_cast<int>(c.g * 15.0f + 0.5f) << 4) | static_cast<int>(c.b * 15.0f + 0.5f);
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[key(p.At(x, y))];
    Reading out;
    if (counts.empty()) return out;
    const int common =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    out.background = {((common >> 8) & 15) / 15.0f, ((common >> 4) & 15) / 15.0f,
                      (common & 15) / 15.0f, 1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float c = Contrast(p.At(x, y), out.background);
            out.contrast = std::max(out.contrast, c);
            out.textPixels += c >= 3.0f;
        }
    return out;
}

// A label's place on screen and the height of its letters, in pixels.
struct LabelOnScreen {
    UIRect rect;
    float letters = 0;
};

// The game's templates laid out at one window size, as the window lays them out.
class Layout {
public:
    Layout(int width, int height) {
        engine_.platform().width = width;
        engine_.platform().height = height;
        SceneObject& root = engine_.CreateObject("UIRoot");
        root_ = root.AddComponent<UIRoot>();
        tharnvale::UIObjectConfigurator::ConfigureUIRoot(*root_);
    }
    // Builds the template (once) and gives the label's screen rectangle.
    LabelOnScreen LabelRect(const std::string& path) {
        const std::string window = path.substr(0, path.find('/'));
        SceneObject* top = Window(window);
        Transform* t = top ? top->transform().Find(path.substr(window.size() + 1)) : nullptr;
        const UILabel* label = t ? t->gameObject().GetComponent<UILabel>() : nullptr;
        EXPECT_TRUE(label) << path;
        return label ? On(*label) : LabelOnScreen{};
    }
    // The lobby's character buttons as its grid lays `count` of them out; the rectangle of
    // button `index`'s label.
    LabelOnScreen LobbyLabel(int index, int count) {
        SceneObject* lobby = Window("LobbyWindow");
        Transform* grid = lobby ? lobby->transform().Find("uIScrollView/_uiGrid") : nullptr;
        if (!grid) return {};
        while (static_cast<int>(grid->children().size()) < count) {
            SceneObject* b = Build("LobbyCharacterButton", grid);
            if (!b) return {};
            b->SetName("Character" + std::to_string(grid->children().size() - 1));
        }
        grid->gameObject().GetComponent<UIGrid>()->Reposition();
        Transform* button = grid->Find("Character" + std::to_string(index) + "/Label");
        return button ? On(*button->gameObject().GetComponent<UILabel>()) : LabelOnScreen{};
    }

private:
    SceneObject* Window(const std::string& name) {
        if (!windows_.contains(name)) {
            windows_[name] = Build(name, &root_->transform());
            if (windows_[name])
                for (UIAnchor* anchor : windows_[name]->GetComponentsInChildren<UIAnchor>(true))
                    anchor->Apply();
        }
        return windows_[name];
    }
    SceneObject* Build(const std::string& name, Transform* parent) {
        std::string error;
        const auto json = engine_.assets().ReadJson("ui/" + name + ".json", &error);
        SceneObject* built =
            json ? engine_.scenes().BuildTemplate((*json)["objects"][0], name, parent, &error)
                 : nullptr;
        EXPECT_TRUE(built) << error;
        return built;
    }
    LabelOnScreen On(const UILabel& label) const {
        return {ScreenRect(label), static_cast<float>(label.fontSize()) * root_->pixelScale()};
    }
    UIRect ScreenRect(const UIWidget& w) const {
        UIRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const auto& corner : w.worldCorners()) {
            const Vector2 s = root_->WorldToScreen(corner);
            r.min = Vector2::Min(r.min, s);
            r.max = Vector2::Max(r.max, s);
        }
        return r;
    }

    Engine engine_;
    UIRoot* root_ = nullptr;
    std::map<std::string, SceneObject*> windows_;
};

// Plays the script with the game executable in a window of that size; its exit status.
int PlayScreens(int width, int height, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string game = std::string(THARNVALE_BINARY_DIR) + "/apps/tharnvale/tharnvale";
    const std::string script = std::string(THARNVALE_SOURCE_DIR) + "/tests/scripts/ui_screens.txt";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string profile = (dir / "profile").string();
    const std::string log = (dir / "run.log").string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        // As in this executable (leak_check_options.cpp): Mesa and SDL's D-Bus link keep
        // allocations of their own at exit, which a sanitized game would report as its leaks.
        const char* asan = getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execl(game.c_str(), game.c_str(), "--window-size", size.c_str(), "--quiet", "--profile",
              profile.c_str(), "--log", log.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Size {
    int width, height;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class GameScreens : public ::testing::TestWithParam<Size> {};

TEST_P(GameScreens, EveryLabelOfTheFirstScreensReadsInTheWindow) {
    const Size size = GetParam();
    std::string why;
    auto display = VirtualDisplay::Start(&why, 2560, 1440);
    if (!display) GTEST_SKIP() << why;
    const std::filesystem::path dir =
        std::filesystem::path(THARNVALE_BINARY_DIR) / "ui-screens" /
        (std::to_string(size.width) + "x" + std::to_string(size.height));
    const int code = PlayScreens(size.width, size.height, dir);
    if (code == 0 && !std::filesystem::exists(dir / "hud.png"))
        GTEST_SKIP() << "the game ran without a window (no OpenGL 3.3 here?); see " << dir;
    ASSERT_EQ(code, 0) << "the scripted run failed; its log: " << dir / "run.log";

    Layout layout(size.width, size.height);
    auto expectReadable = [&](const std::string& picture, const LabelOnScreen& label,
                              const std::string& what) {
        const auto p = Load(dir / picture);
        ASSERT_TRUE(p) << dir / picture;
        ASSERT_EQ(p->width, size.width);
        const Reading r = Read(*p, label.rect);
        const int wanted =
            static_cast<int>(kMinTextPixels * label.letters * label.letters / 1000.0f) + 4;
        EXPECT_GE(r.textPixels, wanted) << what << " in " << picture << ": no text drawn";
        EXPECT_GE(r.contrast, kMinContrast)
            << what << " in " << picture << " on the background " << r.background.r << ", "
            << r.background.g << ", " << r.background.b;
    };

    // The terms over the sign-in buttons: its text and its accept button read, and the
    // sign-in buttons under it do not show through.
    expectReadable("login-terms.png",
                   layout.LabelRect("LoginWindow/_TermsOfUseWindow/_TermsOfUseAccept/Label"),
                   "the terms' accept button");
    expectReadable("login-terms.png",
                   layout.LabelRect("LoginWindow/_TermsOfUseWindow/_TermsOfUseScrollView/Text"),
                   "the terms' text");
    if (const auto terms = Load(dir / "login-terms.png")) {
        const LabelOnScreen guest =
            layout.LabelRect("LoginWindow/authorizeButtons/_ContinueAsGuest/Label");
        EXPECT_LT(Read(*terms, guest.rect).textPixels, 4)
            << "the sign-in buttons show through the terms";
    }
    for (const char* button : {"_ContinueAsGuest", "_ContinueAsFB", "_ContinueAsGPC",
                               "_ContinueAsOffline", "_TermsOfUse", "_rememberToggle"})
        expectReadable(
            "login.png",
            layout.LabelRect(std::string("LoginWindow/authorizeButtons/") + button + "/Label"),
            button);
    expectReadable("login.png", layout.LabelRect("LoginWindow/authorizeButtons/Title"), "title");
    expectReadable("login-offline-warning.png", layout.LabelRect("WarningPopUp/Text"),
                   "the offline warning");
    expectReadable("login-offline-warning.png", layout.LabelRect("WarningPopUp/Ok/Label"),
                   "the warning's OK");

    // The lobby: each character's name reads, and it is the name that is drawn there: the
    // two buttons differ where their names stand.
    const LabelOnScreen annLabel = layout.LobbyLabel(0, 2), boLabel = layout.LobbyLabel(1, 2);
    const UIRect ann = annLabel.rect, bo = boLabel.rect;
    expectReadable("lobby.png", annLabel, "the first character's name");
    expectReadable("lobby.png", boLabel, "the second character's name");
    if (const auto lobby = Load(dir / "lobby.png")) {
        int differ = 0;
        const int dy = static_cast<int>(std::lround(bo.min.y - ann.min.y));
        for (int y = static_cast<int>(std::ceil(ann.min.y)); y < static_cast<int>(ann.max.y); ++y)
            for (int x = static_cast<int>(std::ceil(ann.min.x)); x < static_cast<int>(ann.max.x);
                 ++x)
                differ += Contrast(lobby->At(x, y), lobby->At(x, y + dy)) > 2.0f;
        EXPECT_GT(differ, 20) << "the two names look alike";
    }
    for (const char* button : {"_enterWorldButton", "_createCharButton", "_deleteButton"})
        expectReadable("lobby.png",
                       layout.LabelRect(std::string("LobbyWindow/") + button + "/Label"), button);

    // The heads-up display: the menu (its last button too), the level, the spell row.
    for (const char* button : {"Settings", "Inventory", "Stats", "Spells"})
        expectReadable("hud.png",
                       layout.LabelRect(std::string("GamePlayWindow/Menu/") + button + "/Label"),
                       std::string("the menu's ") + button);
    expectReadable("hud.png", layout.LabelRect("GamePlayWindow/Level/Value"), "the level");
    expectReadable("hud.png", layout.LabelRect("GamePlayWindow/Spells/changeRow/Label"),
                   "the spell row");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GameScreens,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080},
                                           Size{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace engine::testing
