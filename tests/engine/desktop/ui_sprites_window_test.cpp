#include <gmock/gmock.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

// The game's sprite table says what its pictures hold: the size and the average colour the
// readability checks use are those of the PNG files themselves.
TEST(UISpriteTable, EveryRowMatchesItsPicture) {
    const std::filesystem::path dir =
        std::filesystem::path(THARNVALE_SOURCE_DIR) / "assets/ui/sprites";
    std::ifstream in(dir / "sprites.json");
    const auto table = nlohmann::json::parse(in);
    ASSERT_GT(table.at("sprites").size(), 50u);
    for (const auto& [key, row] : table.at("sprites").items()) {
        int w = 0, h = 0, channels = 0;
        unsigned char* px = stbi_load((dir / (key + ".png")).c_str(), &w, &h, &channels, 4);
        ASSERT_TRUE(px) << key;
        EXPECT_EQ(w, row.at("size")[0].get<int>()) << key;
        EXPECT_EQ(h, row.at("size")[1].get<int>()) << key;
        double sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < w * h; ++i) {
            const double a = px[i * 4 + 3];
            for (int c = 0; c < 3; ++c) sum[c] += px[i * 4 + c] * a;
            sum[3] += a;
        }
        stbi_image_free(px);
        for (int c = 0; c < 3 && sum[3] > 0; ++c)
            EXPECT_NEAR(sum[c] / sum[3] / 255.0, row.at("average")[c].get<double>(), 0.01)
                << key << " channel " << c;
        EXPECT_NEAR(sum[3] / (w * h) / 255.0, row.at("average")[3].get<double>(), 0.01) << key;
    }
}

// Sprites from tests/data/ui/sprites/ on a UI root over black.
class SpriteWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        SceneObject& rootObject = engine().CreateObject("UIRoot");
        root_ = rootObject.AddComponent<UIRoot>();
        root_object_ = &rootObject;
    }
    UISprite& AddSprite(const std::string& atlas, const std::string& name, const Vector2& size) {
        SceneObject& o = engine().CreateObject(name, &root_object_->transform());
        UISprite* s = o.AddComponent<UISprite>();
        s->SetAtlas(atlas);
        s->SetSpriteName(name);
        s->SetSize(size);
        return *s;
    }
    Vector2 Screen(const Vector2& ui) const { return root_->UIToScreen(ui); }

    UIRoot* root_ = nullptr;
    SceneObject* root_object_ = nullptr;
};

TEST_F(SpriteWindow, AMissingSpriteDrawsAMagentaPlaceholderNotWhite) {
    AddSprite("Common", "nowhere", {600, 600});
    Frames(2);
    const Image image = Shot();
    int magenta = 0, white = 0;
    for (float y = -250; y <= 250; y += 25)
        for (float x = -250; x <= 250; x += 25) {
            const Rgb c = PixelAt(image, Screen({x, y}));
            magenta += c.r > 200 && c.g < 60 && c.b > 200;
            white += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(magenta, 100);
    EXPECT_EQ(white, 0);
}

// Test/framed is 64 pixels with a 16 pixel red border round a green middle: stretched to
// 900 units, its border stays 16 units wide instead of growing with the sprite.
TEST_F(SpriteWindow, AStretchedSpriteKeepsItsBorderWidth) {
    AddSprite("Test", "framed", {900, 900});
    Frames(2);
    const Image image = Shot();
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    for (const Vector2 at : {Vector2(-450 + 8, 0), Vector2(0, 450 - 8), Vector2(450 - 8, 0)})
        EXPECT_TRUE(PixelAt(image, Screen(at)).Near(red, 8))
            << at.x << ", " << at.y << ": " << ::testing::PrintToString(PixelAt(image, Screen(at)));
    // Stretched whole, these would still be border (16 / 64 of 900 is 225 units).
    for (const Vector2 at : {Vector2(-450 + 60, 0), Vector2(0, -450 + 60), Vector2(0, 0)})
        EXPECT_TRUE(PixelAt(image, Screen(at)).Near(green, 8))
            << at.x << ", " << at.y << ": " << ::testing::PrintToString(PixelAt(image, Screen(at)));
}

// White text on a white sprite cannot be seen; with its outline it can.
TEST_F(SpriteWindow, AnOutlinedLabelShowsOnItsOwnColour) {
    AddSprite("", "field", {1200, 400});  // white
    SceneObject& o = engine().CreateObject("Label", &root_object_->transform());
    UILabel* label = o.AddComponent<UILabel>();
    label->SetText("Tharnvale");
    label->SetFontSize(96);
    label->SetSize({1100, 300});
    label->SetDepth(1);
    auto darkPixels = [&] {
        const Image image = Shot();
        int dark = 0;
        for (float y = -150; y <= 150; y += 3)
            for (float x = -550; x <= 550; x += 3) dark += PixelAt(image, Screen({x, y})).r < 100;
        return dark;
    };
    Frames(2);
    EXPECT_EQ(darkPixels(), 0);
    label->SetEffect(UILabelEffect::Outline);
    Frames(2);
    EXPECT_GT(darkPixels(), 100);
}

}  // namespace
}  // namespace engine::testing
