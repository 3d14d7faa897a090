#pragma once
// Draws the world as the main camera sees it: the camera's clear, then every renderer the
// visibility pass found visible (enabled, on an active object, in the camera's culling mask
// and view), as its mesh lit by one directional light and tinted by its first material's
// "_Color". A renderer names its mesh by a primitive ("box", "sphere", "capsule",
// "cylinder", "plane") or a file under assets/meshes/ ("rock" or "rock.obj"); without a
// name, or when the file is missing or malformed (said once per mesh, with the object that
// asked for it), its world bounds are drawn as a box. Without a main camera only the
// background is cleared.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/desktop/gl_objects.h"
#include "engine/desktop/mesh_data.h"

namespace engine {

class Engine;
class Renderer;

struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vbo;
    GLsizei count = 0;
};

GpuMesh Upload(const MeshData& mesh);

class WorldPass {
public:
    static std::unique_ptr<WorldPass> Create(std::string* error);

    // Draws into the bound target of that size; returns the renderers drawn.
    int Draw(Engine& engine, int width, int height);

    // Where the light comes from (towards the light), and how much light falls everywhere.
    Vector3 towardsLight = Vector3(-0.3f, 1.0f, -0.5f).normalized();
    float ambient = 0.35f;

private:
    WorldPass() = default;
    // The mesh named by the renderer, or null for its bounds box.
    const GpuMesh* MeshOf(Engine& engine, const Renderer& renderer);

    gl::Program program_;
    GLint mvp_ = -1, normalMatrix_ = -1, color_ = -1, light_ = -1, ambient_ = -1;
    GpuMesh box_;
    std::map<PrimitiveShape, GpuMesh> primitives_;
    std::map<std::string, std::optional<GpuMesh>, std::less<>> files_;  // nullopt: refused
};

}  // namespace engine
