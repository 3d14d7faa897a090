#pragma once
// An engine over the test assets with a main camera at the origin looking along +z.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/rendering.h"

namespace engine::testing {

// Writes what the renderer's object hears about its visibility.
class VisibilityLog : public Component {
public:
    std::vector<std::string> heard;
    void OnBecameVisible() override { heard.push_back("visible"); }
    void OnBecameInvisible() override { heard.push_back("invisible"); }
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        engine.platform().width = 1600;
        engine.platform().height = 900;
        SceneObject& o = engine.CreateObject("Main Camera");
        o.SetTag("MainCamera");
        camera = o.AddComponent<Camera>();
    }
    void TearDown() override { Log::SetStderr(true); }

    static EngineOptions Options() {
        EngineOptions o;
        o.assetsDir = THARNVALE_TEST_DATA;
        return o;
    }

    MeshRenderer& Box(const Vector3& position) {
        SceneObject& o = engine.CreateObject("Box");
        o.transform().SetPosition(position);
        return *o.AddComponent<MeshRenderer>();
    }

    Engine engine{Options()};
    LogCapture log;
    Camera* camera = nullptr;
};

}  // namespace engine::testing
