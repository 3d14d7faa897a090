/*
 * Draws small scenes in a real window and judges them by single pixels. Each fixture test adds a
 * camera and meshes, runs a few frames so that something has been drawn, then reads the frame back
 * and looks at points given by the camera's own WorldToScreenPoint. That keeps the expected places
 * tied to the projection rather than to fixed pixel numbers. The last test instead runs the whole
 * game from a script, loads the PNG it saved, and works out the expected places with a second
 * engine holding the same scene.
 */
#include <gmock/gmock.h>

#include <stb/stb_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "build_paths.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/desktop/desktop_front_end.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runner/runner.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

// As bytes this is about (51, 77, 153). A sky pixel therefore fails both kinds of check made on a
// red mesh: its red is below 80 and its green is above 10.
const Color kSky{0.2f, 0.3f, 0.6f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// A camera at the origin looking along +z, over a sky-coloured background.
Camera& AddCamera(Engine& engine) {
    SceneObject& object = engine.CreateObject("Camera");
    object.SetTag("MainCamera");
    Camera& camera = *object.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = kSky;
    return camera;
}

// Each object gets a new material, so the colour given for one does not reach the others.
MeshRenderer& AddMesh(Engine& engine, const std::string& name, const std::string& mesh,
                      const Vector3& at, const Color& color) {
    SceneObject& object = engine.CreateObject(name);
    object.transform().SetPosition(at);
    MeshRenderer& r = *object.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    auto material = std::make_shared<Material>("Paint");
    material->SetMainColor(color);
    r.SetSharedMaterial(material);
    return r;
}

using WorldWindow = WindowTest;

TEST_F(WorldWindow, TheBackgroundAndABoxShowWhereTheCameraPutsThem) {
    Camera& camera = AddCamera(engine());
    AddMesh(engine(), "Box", "box", {1.5f, 0.0f, 6.0f}, kRed);
    Frames(2);
    const Image image = Shot();
    // Fatal, because the points below are worked out for an image of this width.
    ASSERT_EQ(image.width, kWidth);
    const Vector3 box = camera.WorldToScreenPoint({1.5f, 0.0f, 6.0f});
    EXPECT_GT(box.x, kWidth / 2.0f);  // right of the middle, as the box is right of the camera
    const Rgb atBox = PixelAt(image, box.ToVector2());
    // Red, lit (the front face turns from the light a little, so darker than the paint).
    EXPECT_GT(atBox.r, 80) << ::testing::PrintToString(atBox);
    EXPECT_LT(atBox.g, 10);
    EXPECT_LT(atBox.b, 10);
    EXPECT_TRUE(PixelAt(image, {5, 5}).Near(kSky))
        << ::testing::PrintToString(PixelAt(image, {5, 5}));
    // Sky 120 pixels to the left of the centre puts a bound on how wide the box may be drawn.
    EXPECT_TRUE(PixelAt(image, {box.x - 120, box.y}).Near(kSky));
    EXPECT_EQ(desktop().renderersDrawn(), 1);
}

TEST_F(WorldWindow, ADisabledRendererOrOneBehindTheCameraIsNotDrawn) {
    AddCamera(engine());
    // Both objects lie on the camera's axis, so either of them, if wrongly drawn, would be
    // expected at the middle of the screen, where the pixel is read below.
    AddMesh(engine(), "Hidden", "box", {0, 0, 5}, kRed).SetEnabled(false);
    AddMesh(engine(), "Behind", "sphere", {0, 0, -5}, kRed);
    Frames(2);
    EXPECT_EQ(desktop().renderersDrawn(), 0);
    EXPECT_TRUE(PixelAt(Shot(), {kWidth / 2.0f, kHeight / 2.0f}).Near(kSky));
}

TEST_F(WorldWindow, AMissingMeshIsNamedOnceAndItsBoundsAreDrawn) {
    LogCapture log;
    Camera& camera = AddCamera(engine());
    AddMesh(engine(), "Rock", "nothing_here", {0, 0, 6}, kRed);
    AddMesh(engine(), "Rock2", "nothing_here", {-2, 0, 6}, kRed);
    Frames(3);
    const auto texts = log.texts();
    // Two renderers over three frames meet the missing file up to six times, yet exactly one
    // message is wanted. Contains() could not tell one message from six, so the matches are
    // counted.
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(),
                      [](const std::string& t) {
                          return t.find("Mesh file not found: assets/meshes/nothing_here.obj") !=
                                 std::string::npos;
                      }),
        1)
        << ::testing::PrintToString(texts);
    // The one message names the object added first; Rock2 shares the mesh name and stays
    // unmentioned.
    EXPECT_TRUE(log.Contains("(mesh of Rock)"));
    const Rgb at = PixelAt(Shot(), camera.WorldToScreenPoint({0, 0, 6}).ToVector2());
    EXPECT_GT(at.r, 80);
    EXPECT_LT(at.g, 10);
}

TEST_F(WorldWindow, AMalformedMeshFileIsRefusedNamingItsLineAndTheBoundsStandIn) {
    LogCapture log;
    Camera& camera = AddCamera(engine());
    AddMesh(engine(), "Broken", "broken", {0, 0, 6}, kRed);  // tests/data/meshes/broken.obj
    Frames(2);
    // The 4 between the colons is the line of the mesh file that was refused.
    EXPECT_TRUE(log.Contains("meshes/broken.obj:4:")) << ::testing::PrintToString(log.texts());
    EXPECT_GT(PixelAt(Shot(), camera.WorldToScreenPoint({0, 0, 6}).ToVector2()).r, 80);
}

TEST_F(WorldWindow, AMeshFileIsDrawnAsItsShape) {
    Camera& camera = AddCamera(engine());
    AddMesh(engine(), "Wedge", "wedge", {0, 0, 4}, kRed);  // tests/data/meshes/wedge.obj
    Frames(2);
    const Image image = Shot();
    // The wedge is a triangle pointing up: filled near its base, sky beside its tip.
    EXPECT_GT(PixelAt(image, camera.WorldToScreenPoint({0.0f, -0.3f, 4.0f}).ToVector2()).r, 80);
    EXPECT_GT(PixelAt(image, camera.WorldToScreenPoint({0.35f, -0.45f, 4.0f}).ToVector2()).r, 80);
    EXPECT_TRUE(
        PixelAt(image, camera.WorldToScreenPoint({0.4f, 0.4f, 4.0f}).ToVector2()).Near(kSky));
}

// The start scene in a window, driven by a script that takes a screenshot, as
// `tharnvale --window --script tests/scripts/window_start.txt` runs it.
TEST(StartSceneInWindow, ShowsTheSkyAndTheShrineWhereTheCameraPutsThem) {
    std::string why;
    auto display = VirtualDisplay::Start(&why);
    if (!display) GTEST_SKIP() << why;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tharnvale-window-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so the path may be taken from
    // `pattern` only after this call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path dir = pattern;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // the script names its screenshot relative to here

    RunOptions options;
    options.window = true;
    options.windowWidth = 480;
    options.windowHeight = 270;
    options.scriptPath = std::string(THARNVALE_SOURCE_DIR) + "/tests/scripts/window_start.txt";
    options.profileDir = (dir / "profile").string();
    options.screenshotPath = (dir / "last.png").string();
    options.quiet = true;
    LogCapture log;
    // Stays false when the front end is never made or has no window; both cases lead to the skip
    // below.
    bool windowed = false;
    const int code = RunGame(
        options, [](Engine& e) { e.System<UIEvents>(); },
        [&](Engine& e, const RunOptions& o) {
            auto frontEnd = std::make_unique<DesktopFrontEnd>(e, o);
            windowed = frontEnd->windowed();
            return frontEnd;
        });
    // Put back before the first check that can leave the test, or later tests in this process
    // would run in the temporary folder.
    std::filesystem::current_path(cwd);
    // Comes before the exit code check: a machine without a usable window is a reason to skip, not
    // a failed run.
    if (!windowed) GTEST_SKIP() << "no window: " << ::testing::PrintToString(log.texts());
    ASSERT_EQ(code, kExitOk) << ::testing::PrintToString(log.texts());
    // Two screenshots are expected: this one is asked for by the script, last.png by
    // screenshotPath.
    EXPECT_TRUE(log.Contains("Screenshot written: window-start.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "last.png"));

    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which PixelAt needs because it steps four
    // bytes per pixel.
    unsigned char* pixels = stbi_load((dir / "window-start.png").c_str(), &w, &h, &channels, 4);
    ASSERT_TRUE(pixels);
    // The vector copies the pixels, so the loader's buffer can be freed right after.
    Image image{w, h, std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(pixels);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 270);

    // Where the scene's camera puts the shrine, on a screen of the window's size.
    Engine view;
    // The points projected below are looked up in the 480 x 270 screenshot, so this engine's
    // screen must have the same size.
    view.platform().width = w;
    view.platform().height = h;
    std::string error;
    ASSERT_TRUE(view.scenes().LoadNow("Start", &error)) << error;
    Camera* camera = Camera::main();
    ASSERT_TRUE(camera);
    SceneObject* shrine = view.Find("Backdrop/Shrine");
    ASSERT_TRUE(shrine);
    const Rgb atShrine =
        PixelAt(image, camera->WorldToScreenPoint(shrine->transform().position()).ToVector2());
    // A ratio holds in dim light where a fixed level would not: (60, 25, 20) passes, as 60 is more
    // than 50 and 40, while an orange (200, 120, 20) fails on 240.
    EXPECT_GT(atShrine.r, 2 * atShrine.g) << ::testing::PrintToString(atShrine);
    EXPECT_GT(atShrine.r, 2 * atShrine.b);
    // Heights count from the bottom: h - 4 is 266, which PixelAt turns into row 270 - 1 - 266 = 3,
    // close to the top-left corner.
    EXPECT_TRUE(PixelAt(image, {4, static_cast<float>(h - 4)}).Near(camera->backgroundColor))
        << ::testing::PrintToString(PixelAt(image, {4, static_cast<float>(h - 4)}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::testing
