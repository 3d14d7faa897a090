/*
 * Clears the bound target from the main camera's settings, paints the sky if asked, then draws
 * each visible renderer with one lit shader. Draw is the frame's entry: for a renderer it finds
 * the Animator it hangs under, resolves its mesh name to vertex data on the GPU, and issues one
 * draw call per mesh group with that group's matrix and colour. Meshes, terrain grids and the pose
 * table are loaded on first use and kept between frames, failures included for files. Create and
 * Draw need a current OpenGL context.
 */
#include "engine/desktop/world_pass.h"

#include <algorithm>
#include <cstddef>

#include "engine/anim/animator.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/rendering.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// The inverse transpose keeps normals perpendicular to their surface under uneven scaling; mat3
// drops the translation. The result isn't unit length, so the fragment shader normalizes it.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vNormal = mat3(uNormalMatrix) * aNormal;
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uTowardsLight;
uniform float uAmbient;
uniform float uPattern;
out vec4 fragColor;
void main() {
    float lit = max(dot(normalize(vNormal), uTowardsLight), 0.0);
    // Ground gets a faint checker of 2-unit cells: a plain colour hides the slopes and
    // whether anything moves over it.
    float cell = mod(floor(vWorld.x * 0.5) + floor(vWorld.z * 0.5), 2.0);
    float shade = 1.0 - uPattern * cell;
    fragColor = vec4(uColor.rgb * shade * min(uAmbient + (1.0 - uAmbient) * lit, 1.0), 1.0);
}
)";

// One triangle over the whole view; each pixel's direction picks its sky colour.
const char* kSkyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = corner;
    gl_Position = vec4(corner, 0.999999, 1.0);
}
)";

// Each pixel is unprojected to the far plane, and the eye is subtracted to get its view direction.
// Both gradients start at the horizon colour when dir.y is 0, so they meet without a seam; the
// zenith colour is reached at dir.y 0.55 and the lower one already at -0.15.
const char* kSkyFragmentShader = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec4 uZenith;
uniform vec4 uHorizon;
uniform vec4 uBelow;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 up = mix(uHorizon.rgb, uZenith.rgb, smoothstep(0.0, 0.55, dir.y));
    vec3 down = mix(uHorizon.rgb, uBelow.rgb, smoothstep(0.0, 0.15, -dir.y));
    fragColor = vec4(dir.y >= 0.0 ? up : down, 1.0);
}
)";

// Share of brightness taken from every other ground cell: at x = 3, z = 1 the cell sum is 1 + 0,
// which is odd, so the colour is multiplied by 0.92.
constexpr float kGroundPattern = 0.08f;
constexpr const char* kTerrainMesh = "terrain";
constexpr const char* kPosesFile = "meshes/BodyPoses.json";

const int kColorId = Shader::PropertyToID("_Color");

// Builds the path from the leaf up by prepending each parent, giving for example "Root/Arm/Hand";
// used only to name the object in log messages.
std::string ObjectPath(const SceneObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Any other renderer type yields an empty name, which MeshOf turns into null and Draw into a
// bounds box.
std::string MeshName(const Renderer& r) {
    if (const auto* m = dynamic_cast<const MeshRenderer*>(&r)) return m->mesh;
    if (const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r)) return s->sharedMesh();
    return {};
}

Color SlotColor(const Renderer& r, int slot) {
    const auto& slots = r.sharedMaterials();
    if (slots.empty()) return Color::white();
    // A slot outside the list falls back to 0: slot 5 of 2 materials uses the first. An empty
    // entry inside the list also falls back to the first, and white is used if that is empty too.
    const size_t i = slot >= 0 && static_cast<size_t>(slot) < slots.size() ? slot : 0;
    const auto& m = slots[i] ? slots[i] : slots.front();
    if (!m || !m->HasProperty(kColorId)) return Color::white();
    return m->GetColor(kColorId);
}

// The animator of the body a skinned renderer belongs to: on it, above it, or on a child of
// an object above it (a body's root holds its skeleton one level down).
Animator* BodyOf(const Renderer& r) {
    // The nearest level wins, and at each level the object itself comes before its direct
    // children. Deeper descendants are not searched.
    for (Transform* t = &r.transform(); t; t = t->parent()) {
        if (Animator* a = t->gameObject().GetComponent<Animator>()) return a;
        for (Transform* child : t->children())
            if (Animator* a = child->gameObject().GetComponent<Animator>()) return a;
    }
    return nullptr;
}

}  // namespace

GpuMesh Upload(const MeshData& mesh) {
    GpuMesh gpu;
    gpu.vao = gl::MakeVertexArray();
    gpu.vbo = gl::MakeBuffer();
    gpu.count = static_cast<GLsizei>(mesh.vertices.size());
    gpu.groups = mesh.groups;
    // Guarantees at least one group, here unnamed, in slot 0 and spanning all vertices, so Draw
    // can loop over groups and take box_.groups.front() without checking.
    if (gpu.groups.empty()) gpu.groups.push_back({{}, 0, 0, mesh.vertices.size()});
    for (const MeshGroup& g : gpu.groups) gpu.bonesNamed = gpu.bonesNamed || !g.name.empty();
    glBindVertexArray(gpu.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // Locations 0 and 1 must match the layout qualifiers in kVertexShader.
    gl::FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    gl::FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    glBindVertexArray(0);
    return gpu;
}

std::unique_ptr<WorldPass> WorldPass::Create(std::string* error) {
    auto program = gl::BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program) return nullptr;
    auto sky = gl::BuildProgram(kSkyVertexShader, kSkyFragmentShader, error);
    if (!sky) return nullptr;
    std::unique_ptr<WorldPass> pass(new WorldPass());
    pass->program_ = std::move(*program);
    const GLuint id = pass->program_.id();
    pass->mvp_ = glGetUniformLocation(id, "uMvp");
    pass->model_ = glGetUniformLocation(id, "uModel");
    pass->normalMatrix_ = glGetUniformLocation(id, "uNormalMatrix");
    pass->color_ = glGetUniformLocation(id, "uColor");
    pass->light_ = glGetUniformLocation(id, "uTowardsLight");
    pass->ambient_ = glGetUniformLocation(id, "uAmbient");
    pass->pattern_ = glGetUniformLocation(id, "uPattern");
    pass->skyProgram_ = std::move(*sky);
    const GLuint skyId = pass->skyProgram_.id();
    pass->skyInverse_ = glGetUniformLocation(skyId, "uInverseViewProjection");
    pass->skyEye_ = glGetUniformLocation(skyId, "uEye");
    pass->skyZenith_ = glGetUniformLocation(skyId, "uZenith");
    pass->skyHorizon_ = glGetUniformLocation(skyId, "uHorizon");
    pass->skyBelow_ = glGetUniformLocation(skyId, "uBelow");
    // Holds no attributes, since the sky shader makes its corners from gl_VertexID, but a core
    // profile still needs a vertex array bound to draw.
    pass->skyVao_ = gl::MakeVertexArray();
    pass->box_ = Upload(MakePrimitive(PrimitiveShape::Box));
    return pass;
}

const BodyPoses* WorldPass::Poses(Engine& engine) {
    // The file is tried once per pass; after a failure every later call returns null without
    // reading or logging again.
    if (posesRead_) return poses_ ? &*poses_ : nullptr;
    posesRead_ = true;
    if (!engine.assets().Exists(kPosesFile)) {
        Log::Warning(std::string("No body poses: assets/") + kPosesFile +
                     " is missing; bodies are drawn as they stand");
        return nullptr;
    }
    std::string error;
    if (auto json = engine.assets().ReadJson(kPosesFile, &error)) {
        poses_ = BodyPoses::Parse(*json, &error);
        if (!poses_) error = std::string("assets/") + kPosesFile + ": " + error;
    }
    if (!poses_) Log::Error("Body poses refused: " + error + "; bodies are drawn as they stand");
    return poses_ ? &*poses_ : nullptr;
}

const GpuMesh* WorldPass::TerrainOf(const Renderer& renderer) {
    const auto* terrain = renderer.gameObject().GetComponent<TerrainCollider>();
    if (!terrain) return nullptr;
    TerrainMesh& slot = terrains_[terrain];
    // Heights are compared by value on every call, so an edited terrain is uploaded again while an
    // unchanged one costs only the comparison.
    if (slot.gpu.count == 0 || slot.columns != terrain->columns() || slot.rows != terrain->rows() ||
        slot.cellSize != terrain->cellSize() || slot.heights != terrain->heights()) {
        const MeshData mesh = MakeHeightGrid(terrain->columns(), terrain->rows(),
                                             terrain->cellSize(), terrain->heights());
        if (mesh.vertices.empty()) return nullptr;
        slot.columns = terrain->columns();
        slot.rows = terrain->rows();
        slot.cellSize = terrain->cellSize();
        slot.heights = terrain->heights();
        slot.gpu = Upload(mesh);
    }
    return &slot.gpu;
}

const GpuMesh* WorldPass::MeshOf(Engine& engine, const Renderer& renderer) {
    const std::string name = MeshName(renderer);
    if (name.empty()) return nullptr;
    // Terrain is looked up ahead of the files_ cache, so an object that gains its collider after a
    // failed lookup still gets its grid.
    if (name == kTerrainMesh) {
        if (const GpuMesh* terrain = TerrainOf(renderer)) return terrain;
    }
    if (auto shape = PrimitiveByName(name)) {
        auto it = primitives_.find(*shape);
        if (it == primitives_.end())
            it = primitives_.emplace(*shape, Upload(MakePrimitive(*shape))).first;
        return &it->second;
    }
    // An empty entry records an earlier failure, which keeps the disk from being tried and the
    // message from being logged every frame.
    if (auto it = files_.find(name); it != files_.end()) return it->second ? &*it->second : nullptr;
    // Both "rock" and "rock.obj" become "meshes/rock.obj", though each spelling has its own cache
    // entry.
    const std::string rel =
        "meshes/" + name + (name.size() > 4 && name.ends_with(".obj") ? "" : ".obj");
    const std::string who =
        " (mesh of " + ObjectPath(renderer.gameObject()) + "); drawing its bounds";
    std::optional<GpuMesh> loaded;
    const auto path = engine.assets().Resolve(rel);
    if (name == kTerrainMesh) {
        Log::Warning("Terrain mesh without a TerrainCollider on its object" + who);
    } else if (!path || !engine.assets().Exists(rel)) {
        Log::Debug("Mesh file not found: assets/" + rel + who);
    } else {
        std::string error;
        if (auto mesh = LoadObjMesh(path->string(), &error))
            loaded = Upload(*mesh);
        else
            Log::Error("Mesh refused: " + error + who);
    }
    // Map nodes don't move on insertion, so the returned pointer stays good as further meshes are
    // added.
    auto& slot = files_.emplace(name, std::move(loaded)).first->second;
    return slot ? &*slot : nullptr;
}

void WorldPass::DrawSky(const Matrix4x4& viewProjection, const Vector3& eye) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_.id());
    gl::SetUniform(skyInverse_, viewProjection.inverse());
    gl::SetUniform(skyEye_, eye);
    gl::SetUniform(skyZenith_, skyZenith);
    gl::SetUniform(skyHorizon_, skyHorizon);
    gl::SetUniform(skyBelow_, skyBelow);
    glBindVertexArray(skyVao_.id());
    // Vertex ids 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), a triangle that
    // covers the whole view.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // The meshes drawn next rely on depth testing and depth writes, so both are restored.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

int WorldPass::Draw(Engine& engine, int width, int height) {
    Rendering* rendering = engine.FindSystem<Rendering>();
    Camera* camera = rendering ? rendering->mainCamera() : nullptr;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // glClear obeys the scissor box and the depth mask, so both are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Meshes come from either hand; both sides of a triangle are drawn.
    glDisable(GL_CULL_FACE);
    const bool clearColor = !camera || camera->clearFlags == CameraClearFlags::SolidColor ||
                            camera->clearFlags == CameraClearFlags::Skybox;
    const Color bg = camera ? camera->backgroundColor : Color::black();
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // Depth is cleared for every camera; other clear flags keep the colours already in the target.
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
    if (!camera) return 0;

    const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    if (camera->clearFlags == CameraClearFlags::Skybox)
        DrawSky(viewProjection, camera->transform().position());
    glUseProgram(program_.id());
    gl::SetUniform(light_, towardsLight);
    glUniform1f(ambient_, ambient);
    PosedTransforms posed(Poses(engine));
    posed.Begin();
    std::map<const Animator*, int> parts;
    int drawn = 0;
    GLuint bound = 0;
    auto drawGroup = [&](const GpuMesh& mesh, const MeshGroup& group, const Matrix4x4& model,
                         const Color& color) {
        gl::SetUniform(mvp_, viewProjection * model);
        gl::SetUniform(model_, model);
        gl::SetUniform(normalMatrix_, model.inverse().transpose());
        gl::SetUniform(color_, color);
        // Upload leaves no vertex array bound, but a mesh uploaded during the loop has a new id,
        // so this test still binds it.
        if (mesh.vao.id() != bound) {
            bound = mesh.vao.id();
            glBindVertexArray(bound);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(group.first),
                     static_cast<GLsizei>(group.count));
    };
    for (Renderer* r : rendering->renderers()) {
        if (!r) continue;
        const bool skinned = dynamic_cast<const SkinnedMeshRenderer*>(r) != nullptr;
        if (!r->isVisible()) {
            // A body's parts follow its bones, not their own bounds.
            if (!skinned || !r->isActiveAndEnabled() || !camera->Sees(r->gameObject().layer()))
                continue;
        }
        Animator* body = BodyOf(*r);
        // A skinned renderer that failed the visibility test is kept only if it has a body whose
        // bones can place it.
        if (!r->isVisible() && !body) continue;
        // Counted before the mesh is resolved, so parts drawn as bounds boxes and unskinned held
        // objects count too.
        if (body) ++parts[body];
        const GpuMesh* mesh = MeshOf(engine, *r);
        if (!mesh) {
            const Bounds b = r->bounds();
            drawGroup(box_, box_.groups.front(),
                      Matrix4x4::Translate(b.center) * Matrix4x4::Scale(b.size()),
                      SlotColor(*r, 0));
            ++drawn;
            continue;
        }
        if (!skinned) body = nullptr;  // only skinned meshes are bound to bones
        glUniform1f(pattern_, MeshName(*r) == kTerrainMesh ? kGroundPattern : 0.0f);
        const Matrix4x4 own = posed.WorldOf(r->transform());
        for (const MeshGroup& group : mesh->groups) {
            // A group whose name matches no bone gets null here and is drawn at the renderer's own
            // transform.
            Transform* bone =
                body && !group.name.empty() ? body->GetBoneTransform(group.name) : nullptr;
            drawGroup(*mesh, group, bone ? posed.WorldOf(*bone) : own, SlotColor(*r, group.slot));
        }
        ++drawn;
    }
    glBindVertexArray(0);
    bodies_ = static_cast<int>(parts.size());
    fewestParts_ = 0;
    // Each count is at least 1, so 0 can stand for "none yet": counts of 3, 5 and 2 give 3, 3,
    // then 2.
    for (const auto& [body, count] : parts)
        fewestParts_ = fewestParts_ == 0 ? count : std::min(fewestParts_, count);
    return drawn;
}

}  // namespace engine
