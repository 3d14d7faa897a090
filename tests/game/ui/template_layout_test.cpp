// Every window template the game ships (each assets/ui/*.json with an object tree, whatever
// wrote it), built under the game's UI root at each screen size the game is played at, held
// to the layout rules:
// - inside the screen: every widget's rectangle lies within the window (a full-screen widget
//   covers it by definition), anchored objects moved to their sides of it;
// - no overlapping buttons: a button is a collider drawn with a sprite; two buttons that can
//   show at once overlap nowhere, unless a shade lies between them. A layer is the part of a
//   template under an object that covers the screen with a collider (itself or one of its
//   children: a dialog's shade); buttons of different layers never share a touch. A button
//   that is itself off in the template stands in place of another and is checked only with
//   the rest of what shows beside it (its own subtree switched on, the others as built);
// - readable labels: a label's colour against what lies behind its centre, the sprites
//   under it in drawing order composited with their average colours (from the sprite table)
//   and tints, over a black and over a white world, at a contrast of at least 4.5:1. A label
//   with no sprite behind it stands over the world and must carry an outline or a shadow in a
//   colour at that contrast. A button's label holds against every look of its button
//   (normal, hover, pressed, disabled). No sprite of the label's layer is drawn over the
//   middle of its text.
// Every sprite a template names exists, with a row in the sprite table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_hierarchy.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_sprites.h"
#include "game/ui/ui_object_configurator.h"

namespace tharnvale::testing {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::UIRect;
using engine::Vector2;

constexpr float kMinContrast = 4.5f;
constexpr float kTolerance = 0.5f;  // UI units: edges that touch do not overlap

struct ScreenSize {
    int width, height;
};
constexpr ScreenSize kScreens[] = {{1280, 720}, {1920, 1080}, {2560, 1080}, {1024, 768}};

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(const Color& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(const Color& top, float alpha, const Color& under) {
    return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
            top.b * alpha + under.b * (1 - alpha), 1.0f};
}
std::string Describe(const Color& c) {
    std::ostringstream s;
    s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return s.str();
}

// Read from the folder itself, before any engine exists, so that each template is a test.
std::vector<std::string> TemplateNames() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(THARNVALE_ASSETS_DIR) / "ui")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const auto json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        if (json.is_object() && json.contains("objects"))
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One template built under a fitted UI root, and what the rules need of it.
class BuiltTemplate {
public:
    BuiltTemplate(engine::Engine& engine, const std::string& name) : engine_(engine), name_(name) {
        SceneObject& rootObject = engine.CreateObject("UIRoot " + name);
        root_ = rootObject.AddComponent<engine::UIRoot>();
        UIObjectConfigurator::ConfigureUIRoot(*root_);
        std::string error;
        const auto json = engine.assets().ReadJson("ui/" + name + ".json", &error);
        if (json)
            top_ = engine.scenes().BuildTemplate((*json)["objects"][0], "ui/" + name + ".json",
                                                 &rootObject.transform(), &error);
        error_ = error;
        if (!top_) return;
        int order = 0;
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            order_[&o] = ++order;
            all_.push_back(&o);
            for (engine::Transform* child : o.transform().children()) walk(child->gameObject());
        };
        walk(*top_);
    }

    // The screen of that size, with every anchored object moved to its side of it.
    void FitTo(const ScreenSize& size) {
        engine_.platform().width = size.width;
        engine_.platform().height = size.height;
        for (SceneObject* o : all_)
            for (engine::UIAnchor* anchor : o->GetComponents<engine::UIAnchor>()) anchor->Apply();
    }

    SceneObject* top() const { return top_; }
    const std::string& error() const { return error_; }
    const std::vector<SceneObject*>& objects() const { return all_; }
    engine::UIRoot& root() const { return *root_; }

    std::string PathOf(const SceneObject& o) const {
        std::string path = o.name();
        for (const engine::Transform* t = o.transform().parent(); t && &t->gameObject() != top_;
             t = t->parent())
            path = t->gameObject().name() + "/" + path;
        return &o == top_ ? name_ : name_ + "/" + path;
    }

    // The rectangle in screen pixels (bottom-left origin).
    UIRect ScreenRect(const engine::UIWidget& w) const {
        UIRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const auto& corner : w.worldCorners()) {
            const Vector2 s = root_->WorldToScreen(corner);
            r.min = Vector2::Min(r.min, s);
            r.max = Vector2::Max(r.max, s);
        }
        return r;
    }
    // The rectangle in the root's UI units.
    UIRect UIRectOf(const engine::UIWidget& w) const {
        UIRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const auto& corner : w.worldCorners()) {
            const Vector2 s = root_->WorldToUI(corner);
            r.min = Vector2::Min(r.min, s);
            r.max = Vector2::Max(r.max, s);
        }
        return r;
    }

    // Shown when every object from it up to the template's top is on, or switched on.
    bool Shown(const SceneObject& o, const std::set<const SceneObject*>& switchedOn) const {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
            const SceneObject& a = t->gameObject();
            if (!a.activeSelf() && !switchedOn.contains(&a)) return false;
            if (&a == top_) break;
        }
        return true;
    }
    std::set<const SceneObject*> ChainOf(const SceneObject& o) const {
        std::set<const SceneObject*> chain;
        for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
            chain.insert(&t->gameObject());
            if (&t->gameObject() == top_) break;
        }
        return chain;
    }

    // What draws later is over what draws earlier, as the window draws them.
    std::tuple<int, int, int> DrawKey(const engine::UIWidget& w) const {
        const engine::UIPanel* panel = engine::NearestPanel(w.gameObject());
        return {panel ? panel->depth() : 0, w.depth(), order_.at(&w.gameObject())};
    }

    static bool CoversScreen(const SceneObject& o) {
        const auto* w = o.GetComponent<engine::UIWidget>();
        return w && w->fullScreen() && o.GetComponent<engine::UICollider>();
    }
    // The object that starts the layer `o` belongs to.
    const SceneObject* LayerOf(const SceneObject& o) const {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
            const SceneObject& a = t->gameObject();
            if (&a == top_) return top_;
            if (CoversScreen(a)) return &a;
            for (const engine::Transform* child : a.transform().children())
                if (CoversScreen(child->gameObject())) return &a;
        }
        return top_;
    }

private:
    engine::Engine& engine_;
    std::string name_;
    engine::UIRoot* root_ = nullptr;
    SceneObject* top_ = nullptr;
    std::string error_;
    std::vector<SceneObject*> all_;
    std::map<const SceneObject*, int> order_;
};

class TemplateLayout : public ::testing::TestWithParam<std::string> {
protected:
    engine::Engine engine;
    engine::LogCapture log;
};

TEST(TemplateLayoutTable, CoversEveryShippedTemplate) {
    const std::vector<std::string> names = TemplateNames();
    // The sign-in, lobby and heads-up display templates at least; any new one joins.
    for (const char* expected : {"LoginWindow", "LobbyWindow", "GamePlayWindow", "WarningPopUp",
                                 "ErorrPopUp", "FailedVersion", "AcceptWindow"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST_P(TemplateLayout, BuildsAndNamesOnlySpritesThatExist) {
    BuiltTemplate t(engine, GetParam());
    ASSERT_TRUE(t.top()) << t.error();
    auto& sprites = engine.System<engine::UISprites>();
    for (const SceneObject* o : t.objects())
        for (const auto* s : o->GetComponents<engine::UISprite>()) {
            if (s->spriteName().empty()) continue;
            const engine::UISpriteInfo* info = sprites.Find(s->atlas(), s->spriteName());
            ASSERT_TRUE(info) << t.PathOf(*o) << " names the missing sprite " << s->atlas() << "/"
                              << s->spriteName();
            EXPECT_TRUE(info->average) << info->file << " has no row in the sprite table";
        }
}

TEST_P(TemplateLayout, EveryWidgetLiesInsideTheScreenAtEverySize) {
    BuiltTemplate t(engine, GetParam());
    ASSERT_TRUE(t.top()) << t.error();
    for (const ScreenSize size : kScreens) {
        t.FitTo(size);
        for (const SceneObject* o : t.objects())
            for (const auto* w : o->GetComponents<engine::UIWidget>()) {
                if (w->fullScreen() || w->width() <= 0 || w->height() <= 0) continue;
                const UIRect r = t.ScreenRect(*w);
                EXPECT_TRUE(r.min.x >= -kTolerance && r.min.y >= -kTolerance &&
                            r.max.x <= size.width + kTolerance &&
                            r.max.y <= size.height + kTolerance)
                    << t.PathOf(*o) << " reaches (" << r.min.x << ", " << r.min.y << ") - ("
                    << r.max.x << ", " << r.max.y << ") on a " << size.width << "x" << size.height
                    << " screen";
            }
    }
}

TEST_P(TemplateLayout, NoTwoButtonsThatShowTogetherOverlap) {
    BuiltTemplate t(engine, GetParam());
    ASSERT_TRUE(t.top()) << t.error();
    std::vector<const SceneObject*> buttons;
    for (const SceneObject* o : t.objects()) {
        const auto* sprite = o->GetComponent<engine::UISprite>();
        if (sprite && !sprite->fullScreen() && o->GetComponent<engine::UICollider>())
            buttons.push_back(o);
    }
    // As built, then with each object that is off in the template switched on.
    std::vector<std::set<const SceneObject*>> states{{}};
    for (const SceneObject* o : t.objects())
        if (!o->activeSelf()) states.push_back(t.ChainOf(*o));
    std::set<std::pair<const SceneObject*, const SceneObject*>> reported;
    for (const ScreenSize size : kScreens) {
        t.FitTo(size);
        for (const auto& state : states)
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j) {
                    const SceneObject &a = *buttons[i], &b = *buttons[j];
                    if (!t.Shown(a, state) || !t.Shown(b, state)) continue;
                    if (t.LayerOf(a) != t.LayerOf(b)) continue;
                    const UIRect ra = t.UIRectOf(*a.GetComponent<engine::UISprite>());
                    const UIRect rb = t.UIRectOf(*b.GetComponent<engine::UISprite>());
                    const bool overlap =
                        ra.min.x + kTolerance < rb.max.x && rb.min.x + kTolerance < ra.max.x &&
                        ra.min.y + kTolerance < rb.max.y && rb.min.y + kTolerance < ra.max.y;
                    if (overlap && reported.insert({&a, &b}).second)
                        ADD_FAILURE() << t.PathOf(a) << " overlaps " << t.PathOf(b);
                }
    }
}

// The looks a sprite takes: its own, and those of the button that drives it.
struct Look {
    std::string state;
    std::string spriteName;
    Color tint;
};
std::vector<Look> LooksOf(const engine::UISprite& sprite) {
    std::vector<Look> looks{{"normal", sprite.spriteName(), sprite.color()}};
    const auto* button = sprite.GetComponent<engine::UIButton>();
    if (!button || button->tweenTarget() != &sprite) return looks;
    auto state = [&](const char* name, const std::string& swapped, const Color& c) {
        looks.push_back({name,
                         swapped.empty() ? sprite.spriteName() : swapped,
                         {c.r, c.g, c.b, sprite.color().a}});
    };
    state("hover", "", button->hoverColor);
    state("pressed", button->pressedSprite, button->pressedColor);
    state("disabled", button->disabledSprite, button->disabledColor);
    return looks;
}

TEST_P(TemplateLayout, EveryLabelReadsOnWhatLiesBehindIt) {
    BuiltTemplate t(engine, GetParam());
    ASSERT_TRUE(t.top()) << t.error();
    auto& sprites = engine.System<engine::UISprites>();
    for (const ScreenSize size : kScreens) {
        t.FitTo(size);
        for (const SceneObject* o : t.objects()) {
            const auto* label = o->GetComponent<engine::UILabel>();
            if (!label) continue;
            const std::set<const SceneObject*> state = t.ChainOf(*o);
            const Vector2 centre = t.UIRectOf(*label).center();
            // The sprites under the label's centre, bottom first.
            std::vector<const engine::UISprite*> under;
            for (const SceneObject* other : t.objects())
                for (const auto* s : other->GetComponents<engine::UISprite>())
                    if (!s->spriteName().empty() && t.Shown(*other, state) &&
                        t.DrawKey(*s) < t.DrawKey(*label) && t.UIRectOf(*s).Contains(centre))
                        under.push_back(s);
            std::sort(under.begin(), under.end(),
                      [&](auto* a, auto* b) { return t.DrawKey(*a) < t.DrawKey(*b); });
            // Nothing of its own layer is drawn over the middle of its text.
            const float half = static_cast<float>(label->fontSize()) * 0.5f;
            const UIRect text_box{centre - Vector2(half, half), centre + Vector2(half, half)};
            for (const SceneObject* other : t.objects())
                for (const auto* s : other->GetComponents<engine::UISprite>()) {
                    if (s->spriteName().empty() || !t.Shown(*other, state) || s->alpha() <= 0.0f ||
                        !(t.DrawKey(*label) < t.DrawKey(*s)) || t.LayerOf(*other) != t.LayerOf(*o))
                        continue;
                    const UIRect r = t.UIRectOf(*s);
                    if (r.min.x < text_box.max.x && text_box.min.x < r.max.x &&
                        r.min.y < text_box.max.y && text_box.min.y < r.max.y)
                        ADD_FAILURE() << t.PathOf(*o) << " is drawn under " << t.PathOf(*other);
                }
            const Color text{label->color().r, label->color().g, label->color().b, 1};
            if (under.empty()) {
                EXPECT_NE(label->effect(), engine::UILabelEffect::None)
                    << t.PathOf(*o) << " stands over the world without an outline or a shadow";
                if (label->effect() != engine::UILabelEffect::None) {
                    EXPECT_GE(Contrast(text, label->effectColor()), kMinContrast)
                        << t.PathOf(*o) << " against its outline";
                }
                continue;
            }
            // The top sprite in each of its looks, over what lies below it as it normally looks.
            for (const Color world : {Color::black(), Color::white()}) {
                Color below = world;
                for (size_t i = 0; i + 1 < under.size(); ++i) {
                    const auto* info = sprites.Find(under[i]->atlas(), under[i]->spriteName());
                    if (!info || !info->average) continue;  // reported by the sprite test
                    const Color tinted{info->average->r * under[i]->color().r,
                                       info->average->g * under[i]->color().g,
                                       info->average->b * under[i]->color().b, 1};
                    below = Over(tinted, info->average->a * under[i]->color().a, below);
                }
                for (const Look& look : LooksOf(*under.back())) {
                    const auto* info = sprites.Find(under.back()->atlas(), look.spriteName);
                    if (!info || !info->average) continue;
                    const Color tinted{info->average->r * look.tint.r,
                                       info->average->g * look.tint.g,
                                       info->average->b * look.tint.b, 1};
                    const Color behind = Over(tinted, info->average->a * look.tint.a, below);
                    EXPECT_GE(Contrast(text, behind), kMinContrast)
                        << t.PathOf(*o) << " " << Describe(text) << " on "
                        << t.PathOf(under.back()->gameObject()) << " (" << look.state << ") "
                        << Describe(behind) << " over a " << (world.r > 0.5f ? "white" : "black")
                        << " world";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateLayout, ::testing::ValuesIn(TemplateNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tharnvale::testing
