/*
 * Checks how the UI works out sizes and places: how the root fits its reference to the screen,
 * mapping between pixels and the world, anchors, combined alpha, picture sizes, grids and scroll
 * views. The root, alpha and picture tests read their results at once, since these are worked out
 * when asked for. Anchors, requested grid layouts, drags and springs move things during a frame,
 * so those tests call Frame() before they look. Expected numbers rest on a reference of 1920 x
 * 1080 with the origin in its centre and y pointing up.
 */
#include "engine/core/fields.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_texture_sizes.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// `scale` is screen pixels for one UI unit and `activeSize` is the whole screen in UI units, so
// width / scale gives its x: 960 / 0.5 = 1920.
struct ScreenCase {
    int width, height;
    bool fitWidth, fitHeight;
    float scale;
    Vector2 activeSize;
};

class RootFit : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RootFit, TheReferenceFitsTheScreen) {
    const ScreenCase& c = GetParam();
    Engine engine;
    engine.platform().width = c.width;
    engine.platform().height = c.height;
    UIRoot* root = engine.CreateObject("UIRoot").AddComponent<UIRoot>();
    root->fitWidth = c.fitWidth;
    root->fitHeight = c.fitHeight;
    EXPECT_FLOAT_EQ(root->pixelScale(), c.scale);
    // Compared with a tolerance because a scale such as 2560 / 1920 has no exact float value.
    EXPECT_TRUE(Vector2::Approximately(root->activeSize(), c.activeSize, 1e-3f));
    // The screen's corners are the active area's corners.
    EXPECT_TRUE(Vector2::Approximately(root->ScreenToUI({0, 0}), c.activeSize * -0.5f, 1e-3f));
}

// With both fits on, the smaller ratio wins so that the whole reference stays in view: 1440 x 1080
// gives 0.75 across and 1 down, so the scale is 0.75 and the height 1080 / 0.75 = 1440 units. With
// one fit on, only that side counts: fitting 2560 to the width gives 1.333 and leaves 810 units of
// height, less than the reference's 1080.
INSTANTIATE_TEST_SUITE_P(
    Screens, RootFit,
    ::testing::Values(ScreenCase{1920, 1080, true, true, 1.0f, {1920, 1080}},
                      ScreenCase{960, 540, true, true, 0.5f, {1920, 1080}},
                      ScreenCase{2560, 1080, true, true, 1.0f, {2560, 1080}},   // wider
                      ScreenCase{1440, 1080, true, true, 0.75f, {1920, 1440}},  // squarer
                      ScreenCase{2560, 1080, true, false, 2560.0f / 1920, {1920, 810}},
                      ScreenCase{1440, 1080, false, true, 1.0f, {1440, 1080}}));

TEST(UICamera, MapsBetweenScreenAndTheRootsPlaneWhereverTheRootStands) {
    Engine engine;
    engine.platform().width = 960;
    engine.platform().height = 540;
    SceneObject& rootObject = engine.CreateObject("UIRoot");
    // Standing away from the origin shows that the mapping adds the root's own position.
    rootObject.transform().SetPosition({0, 999, 0});
    rootObject.AddComponent<UIRoot>();
    UICamera* camera = rootObject.AddComponent<UICamera>();
    // The pixel is (50, 25) from the centre of the screen. At scale 0.5 that is (100, 50) units,
    // and the root's height of 999 brings y to 1049.
    const Vector3 world = camera->ScreenToWorldPoint({480 + 50, 270 + 25, 0});
    EXPECT_TRUE(Vector3::Approximately(world, {100, 1049, 0}, 1e-3f));
    EXPECT_TRUE(Vector3::Approximately(camera->WorldToScreenPoint(world), {530, 295, 0}, 1e-3f));
}

// On the reference's own shape an anchor changes nothing; on a wider screen (2560 x 1080:
// 2560 units across) a right-hand object moves out by half the 640 more, on a taller one
// (1024 x 768: 1440 units high) a top one by half the 360 more; a centred one never moves.
TEST_F(UIFixture, AnAnchoredObjectFollowsItsSideOfTheScreen) {
    // Sets the side through VisitFields, from Json, and before the first frame. `at` is the place
    // the object has on a screen of the reference's shape.
    auto anchored = [&](const char* name, Vector2 at, const char* side) {
        UIWidget* w = Widget(name, at, {10, 10});
        const Json fields{{"side", side}};
        FieldVisitor reader(fields, nullptr);
        UIAnchor* anchor = w->AddComponent<UIAnchor>();
        anchor->VisitFields(reader);
        return anchor;
    };
    UIAnchor* corner = anchored("Corner", {800, 400}, "topRight");
    UIAnchor* middle = anchored("Middle", {-100, 50}, "center");
    UIAnchor* left = anchored("Left", {-800, -100}, "left");
    struct Case {
        int width, height;
        Vector2 corner, left;
    };
    // The last case repeats the first after two other shapes: the place must be worked out from
    // the original one each time, since shifts added to the current position would pile up. "left"
    // follows only its own side, so it keeps y -100 on the taller screen, while the corner goes up
    // by 180 from 400 to 580.
    for (const Case& c :
         {Case{1920, 1080, {800, 400}, {-800, -100}}, Case{2560, 1080, {1120, 400}, {-1120, -100}},
          Case{1024, 768, {800, 580}, {-800, -100}}, Case{1920, 1080, {800, 400}, {-800, -100}}}) {
        engine.platform().width = c.width;
        engine.platform().height = c.height;
        Frame();
        EXPECT_LT(Vector2::Distance(corner->transform().localPosition().ToVector2(), c.corner),
                  0.01f)
            << c.width;
        EXPECT_LT(Vector2::Distance(left->transform().localPosition().ToVector2(), c.left), 0.01f)
            << c.width;
        // Compared exactly, unlike the two above: a centred object must not be shifted at all.
        EXPECT_EQ(middle->transform().localPosition().ToVector2(), Vector2(-100, 50)) << c.width;
    }
    // A side that is not known is refused with an error and not taken as some default.
    const Json up{{"side", "up"}};
    FieldVisitor bad(up, nullptr);
    EXPECT_THROW(corner->VisitFields(bad), FieldError);
}

TEST_F(UIFixture, FinalAlphaMultipliesWidgetsAndPanelsAbove) {
    UIWidget* outer = Widget("Outer", {0, 0}, {10, 10});
    outer->SetAlpha(0.8f);
    SceneObject& panel = engine.CreateObject("Panel", &outer->transform());
    panel.AddComponent<UIPanel>()->SetAlpha(0.5f);
    UIWidget* inner = Widget("Inner", {0, 0}, {10, 10}, 0, &panel.transform());
    inner->SetAlpha(0.5f);
    // 0.8 from the outer widget, 0.5 from the panel and 0.5 of its own multiply to 0.2, so the
    // chain runs through widgets and panels alike.
    EXPECT_FLOAT_EQ(inner->finalAlpha(), 0.2f);
    EXPECT_TRUE(inner->isVisible());
    // A zero anywhere above makes the product zero, which hides the inner widget.
    outer->SetAlpha(0.0f);
    EXPECT_FALSE(inner->isVisible());
    EXPECT_FLOAT_EQ(inner->alpha(), 0.5f);  // its own alpha is untouched
}

TEST_F(UIFixture, PicturesTakeTheirPixelSizeFromTheFileOrTheRegistry) {
    UITexture* picture = Widget<UITexture>("Splash", {0, 0}, {10, 10});
    picture->SetTexture("SplashScreens/Intro");
    EXPECT_TRUE(picture->MakePixelPerfect());
    EXPECT_EQ(picture->size(), Vector2(1024, 512));
    // A size registered in code serves a texture that has no entry in the file, and it can be
    // added after the picture was made.
    engine.System<UITextureSizes>().Register("Made/InCode", {64, 32});
    picture->SetTexture("Made/InCode");
    EXPECT_TRUE(picture->MakePixelPerfect());
    EXPECT_EQ(picture->size(), Vector2(64, 32));

    picture->SetTexture("Previews/Broken");  // malformed entry: skipped with an error
    EXPECT_FALSE(picture->MakePixelPerfect());
    // A failed call leaves the size from the last good one in place. The broken entry is logged as
    // an error, and the picture that asked for it gets a warning with its own name.
    EXPECT_EQ(picture->size(), Vector2(64, 32));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ui/textures.json: texture 'Previews/Broken'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "'Splash': no pixel size known for texture 'Previews/Broken'"));
}

// A maxPerLine of 0 means that a line never wraps.
struct GridCase {
    const char* name;
    UIGridArrangement arrangement;
    int maxPerLine;
    UIGridSorting sorting;
    std::vector<Vector2> positions;  // of children C, A, B in that sibling order
};

class GridLayout : public UIFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayout, RepositionPlacesActiveChildrenInCells) {
    const GridCase& c = GetParam();
    SceneObject& gridObject = engine.CreateObject("Grid", &root->transform());
    UIGrid* grid = gridObject.AddComponent<UIGrid>();
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->arrangement = c.arrangement;
    grid->maxPerLine = c.maxPerLine;
    grid->sorting = c.sorting;
    std::vector<SceneObject*> cells;
    // Made in this order so that sibling order and alphabetical order differ. The hidden child
    // stands second: if it took a cell, A and B would each land one cell too far.
    for (const char* n : {"C", "Hidden", "A", "B"})
        cells.push_back(&engine.CreateObject(n, &gridObject.transform()));
    cells[1]->SetActive(false);
    cells[1]->transform().SetLocalPosition({7, 7, 0});
    // Drops the hidden child from the list so that the indexes match those of c.positions.
    cells.erase(cells.begin() + 1);
    grid->Reposition();
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i]->transform().localPosition().ToVector2(), c.positions[i])
            << cells[i]->name();
    // Being skipped also means not being moved, so the hidden child keeps the odd place it was
    // given.
    EXPECT_EQ(gridObject.transform().Find("Hidden")->localPosition(), Vector3(7, 7, 0));
}

// Rows grow downwards, hence the negative y. With two to a horizontal line, C and A fill the first
// row and B wraps to (0, -50); with two to a vertical line, B starts a second column at (100, 0).
// By name the order is A, B, C, so C, listed first here, gets x 200.
INSTANTIATE_TEST_SUITE_P(Layouts, GridLayout,
                         ::testing::Values(GridCase{"OneRow",
                                                    UIGridArrangement::Horizontal,
                                                    0,
                                                    UIGridSorting::None,
                                                    {{0, 0}, {100, 0}, {200, 0}}},
                                           GridCase{"TwoColumns",
                                                    UIGridArrangement::Horizontal,
                                                    2,
                                                    UIGridSorting::None,
                                                    {{0, 0}, {100, 0}, {0, -50}}},
                                           GridCase{"Column",
                                                    UIGridArrangement::Vertical,
                                                    0,
                                                    UIGridSorting::None,
                                                    {{0, 0}, {0, -50}, {0, -100}}},
                                           GridCase{"ColumnsOfTwo",
                                                    UIGridArrangement::Vertical,
                                                    2,
                                                    UIGridSorting::None,
                                                    {{0, 0}, {0, -50}, {100, 0}}},
                                           GridCase{"ByName",
                                                    UIGridArrangement::Horizontal,
                                                    0,
                                                    UIGridSorting::Alphabetic,
                                                    {{200, 0}, {0, 0}, {100, 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIFixture, GridRepositionsOnRequestInTheNextUpdate) {
    SceneObject& gridObject = engine.CreateObject("Grid", &root->transform());
    UIGrid* grid = gridObject.AddComponent<UIGrid>();
    int repositions = 0;
    // Subscribed before the first frame so that the layout done at Start is counted too.
    grid->onReposition.Subscribe([&] { ++repositions; });
    Frame();  // Start
    SceneObject& late = engine.CreateObject("Late", &gridObject.transform());
    late.transform().SetLocalPosition({5, 5, 0});
    grid->repositionNow = true;
    Frame();
    EXPECT_EQ(late.transform().localPosition(), Vector3(0, 0, 0));
    // One from Start and one from the request. The late child, the only one in the grid, has moved
    // from (5, 5) to the first cell.
    EXPECT_EQ(repositions, 2);
}

// Sets up a clipped view with a list longer than its region, placed far from its resting position,
// so each test has to bring it into place or start from there.
class ScrollTest : public UIFixture {
protected:
    ScrollTest() {
        // A region 200 high (y -100..100) over a list of five 80-high rows, 400 in all.
        SceneObject& viewObject = engine.CreateObject("View", &root->transform());
        UIPanel* panel = viewObject.AddComponent<UIPanel>();
        panel->SetClipping(true);
        panel->SetClipRect({0, 0}, {300, 200});
        viewObject.AddComponent<UIWidget>()->SetSize({300, 200});
        // The collider gives the view something for touches to hit, so that the drags reach it.
        viewObject.AddComponent<UICollider>();
        view = viewObject.AddComponent<UIScrollView>();
        content = &engine.CreateObject("Content", &viewObject.transform());
        // Row centres go from 0 down to -320. With half a row at each end, the list spans y 40 to
        // -360 in the content's own space.
        for (int i = 0; i < 5; ++i)
            Widget("Row" + std::to_string(i), {0, -80.0f * i}, {300, 80}, 0, &content->transform());
        // This puts the list's top at -500 + 40 = -460, far below the region. The x of 30 is there
        // to show whether anything moves the content sideways.
        content->transform().SetLocalPosition({30, -500, 0});
    }
    // Valid only while the view has content, because the optional bounds are read without a check.
    float ContentTop() const { return view->contentBounds()->max.y; }
    // Stops after 600 frames, so a spring that never settles fails the checks after it instead of
    // hanging the run.
    void FramesUntilSettled() {
        for (int i = 0; i < 600 && view->isSpringing(); ++i) Frame();
    }
    UIScrollView* view = nullptr;
    SceneObject* content = nullptr;
};

TEST_F(ScrollTest, ResetPositionPutsTheContentsTopAtTheRegionsTop) {
    view->ResetPosition();
    EXPECT_FLOAT_EQ(ContentTop(), 100.0f);
    EXPECT_FLOAT_EQ(content->transform().localPosition().x, 30.0f);  // vertical only
}

TEST_F(ScrollTest, DraggingMovesAlongTheAllowedAxisAndCanBeSwitchedOff) {
    view->ResetPosition();
    input().BeginTouch(0, Screen({0, 0}));
    Frame();
    input().MoveTouch(0, Screen({40, 60}));
    Frame();
    // The top was at 100 after the reset and the finger went up 60. The 40 sideways is ignored.
    EXPECT_FLOAT_EQ(ContentTop(), 160.0f);
    EXPECT_FLOAT_EQ(content->transform().localPosition().x, 30.0f);
    // Switched off while the finger is still down: the next move would otherwise take the top to
    // 220.
    view->SetDragEnabled(false);
    input().MoveTouch(0, Screen({40, 120}));
    Frame();
    EXPECT_FLOAT_EQ(ContentTop(), 160.0f);
    input().EndTouch(0);
    Frame();
}

TEST_F(ScrollTest, LettingGoPastTheEndSpringsBack) {
    view->ResetPosition();
    int finished = 0;
    view->onDragFinished.Subscribe([&] { ++finished; });
    input().BeginTouch(0, Screen({0, 0}));
    Frame();
    // The top goes from 100 to 50 and leaves a gap in the region, which the release has to close.
    input().MoveTouch(0, Screen({0, -50}));  // pulls the top down into the region
    Frame();
    input().EndTouch(0);
    Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(view->isSpringing());
    FramesUntilSettled();
    EXPECT_FALSE(view->isSpringing());
    EXPECT_NEAR(ContentTop(), 100.0f, 0.01f);
}

TEST_F(ScrollTest, SpringToEasesTowardsTheTargetAndStopsOnIt) {
    // Starts from y -500, as the view has not been reset. After one frame the content must lie
    // strictly between start and target, so it neither waits nor jumps.
    view->SpringTo({30, 40, 0});
    Frame();
    const float first = content->transform().localPosition().y;
    EXPECT_GT(first, -500.0f);
    EXPECT_LT(first, 40.0f);
    FramesUntilSettled();
    // An exact comparison: the spring must end by landing on the target, not just near it.
    EXPECT_EQ(content->transform().localPosition(), Vector3(30, 40, 0));
}

}  // namespace
}  // namespace engine::testing
