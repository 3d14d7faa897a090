#pragma once
// Draws the world as the main camera sees it: the camera's clear (a camera that clears to
// the skybox gets a sky: a gradient from the horizon up, a haze below it), then every
// renderer the visibility pass found visible (enabled, on an active object, in the camera's
// culling mask and view), as its mesh lit by one directional light. Each group of a mesh
// (mesh_data.h) is tinted by the "_Color" of the renderer's material in the group's slot
// (slot 0 when the renderer has fewer). A renderer names its mesh by a primitive ("box",
// "sphere", "capsule", "cylinder", "plane"), by "terrain" (the height grid of the
// TerrainCollider on its object, drawn from the collider's own data and shaded in a faint
// checker so that ground reads as ground), or by a file under assets/meshes/ ("rock" or
// "rock.obj"); without a name, or when the file is missing or malformed (said once per mesh,
// with the object that asked for it), its world bounds are drawn as a box.
//
// Bodies. Objects under an Animator are drawn in the pose of its current states
// (body_poses.h, the table assets/meshes/BodyPoses.json). A skinned mesh renderer belongs to
// the body whose Animator is on it, above it, or on a child of an object above it; each of
// its groups that names one of that animator's bones is drawn at that bone, the others at
// the renderer's own object. Such a renderer is drawn while it is enabled on an active object
// in a layer the camera sees, wherever its own bounds lie, since its parts follow the bones.
// Without a main camera only the background is cleared.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/desktop/body_poses.h"
#include "engine/desktop/gl_objects.h"
#include "engine/desktop/mesh_data.h"

namespace engine {

class Engine;
class Renderer;
class TerrainCollider;

struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vbo;
    GLsizei count = 0;
    std::vector<MeshGroup> groups;  // one covering the whole mesh at least
    bool bonesNamed = false;        // some group's name is not empty
};

GpuMesh Upload(const MeshData& mesh);

class WorldPass {
public:
    static std::unique_ptr<WorldPass> Create(std::string* error);

    // Draws into the bound target of that size; returns the renderers drawn.
    int Draw(Engine& engine, int width, int height);
    // Of the last frame: how many bodies had parts drawn, and the fewest one of them had
    // (its meshes and what it holds; 0 without bodies).
    int bodiesDrawn() const { return bodies_; }
    int fewestBodyParts() const { return fewestParts_; }

    // Where the light comes from (towards the light), and how much light falls everywhere.
    Vector3 towardsLight = Vector3(-0.3f, 1.0f, -0.5f).normalized();
    float ambient = 0.35f;
    // The sky of a camera that clears to the skybox.
    Color skyZenith{0.2f, 0.38f, 0.72f, 1.0f};
    Color skyHorizon{0.72f, 0.82f, 0.92f, 1.0f};
    Color skyBelow{0.42f, 0.45f, 0.45f, 1.0f};

private:
    WorldPass() = default;
    // The mesh named by the renderer, or null for its bounds box.
    const GpuMesh* MeshOf(Engine& engine, const Renderer& renderer);
    const GpuMesh* TerrainOf(const Renderer& renderer);
    void DrawSky(const Matrix4x4& viewProjection, const Vector3& eye);
    const BodyPoses* Poses(Engine& engine);

    struct TerrainMesh {
        int columns = 0, rows = 0;
        float cellSize = 0.0f;
        std::vector<float> heights;
        GpuMesh gpu;
    };

    gl::Program program_;
    GLint mvp_ = -1, model_ = -1, normalMatrix_ = -1, color_ = -1, light_ = -1, ambient_ = -1,
          pattern_ = -1;
    gl::Program skyProgram_;
    gl::VertexArray skyVao_;
    GLint skyInverse_ = -1, skyEye_ = -1, skyZenith_ = -1, skyHorizon_ = -1, skyBelow_ = -1;
    GpuMesh box_;
    std::map<PrimitiveShape, GpuMesh> primitives_;
    std::map<std::string, std::optional<GpuMesh>, std::less<>> files_;  // nullopt: refused
    std::map<const TerrainCollider*, TerrainMesh> terrains_;
    std::optional<BodyPoses> poses_;
    bool posesRead_ = false;
    int bodies_ = 0;
    int fewestParts_ = 0;
};

}  // namespace engine
