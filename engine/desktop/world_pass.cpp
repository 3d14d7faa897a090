#include "engine/desktop/world_pass.h"

#include <cstddef>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/rendering.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = mat3(uNormalMatrix) * aNormal;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uTowardsLight;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    float lit = max(dot(normalize(vNormal), uTowardsLight), 0.0);
    fragColor = vec4(uColor.rgb * min(uAmbient + (1.0 - uAmbient) * lit, 1.0), 1.0);
}
)";

const int kColorId = Shader::PropertyToID("_Color");

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

std::string MeshName(const Renderer& r) {
    if (const auto* m = dynamic_cast<const MeshRenderer*>(&r)) return m->mesh;
    if (const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r)) return s->sharedMesh();
    return {};
}

Color Tint(const Renderer& r) {
    const auto& slots = r.sharedMaterials();
    if (slots.empty() || !slots.front() || !slots.front()->HasProperty(kColorId))
        return Color::white();
    return slots.front()->GetColor(kColorId);
}

}  // namespace

GpuMesh Upload(const MeshData& mesh) {
    GpuMesh gpu;
    gpu.vao = gl::MakeVertexArray();
    gpu.vbo = gl::MakeBuffer();
    gpu.count = static_cast<GLsizei>(mesh.vertices.size());
    glBindVertexArray(gpu.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    gl::FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    gl::FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    glBindVertexArray(0);
    return gpu;
}

std::unique_ptr<WorldPass> WorldPass::Create(std::string* error) {
    auto program = gl::BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program) return nullptr;
    std::unique_ptr<WorldPass> pass(new WorldPass());
    pass->program_ = std::move(*program);
    const GLuint id = pass->program_.id();
    pass->mvp_ = glGetUniformLocation(id, "uMvp");
    pass->normalMatrix_ = glGetUniformLocation(id, "uNormalMatrix");
    pass->color_ = glGetUniformLocation(id, "uColor");
    pass->light_ = glGetUniformLocation(id, "uTowardsLight");
    pass->ambient_ = glGetUniformLocation(id, "uAmbient");
    pass->box_ = Upload(MakePrimitive(PrimitiveShape::Box));
    return pass;
}

const GpuMesh* WorldPass::MeshOf(Engine& engine, const Renderer& renderer) {
    const std::string name = MeshName(renderer);
    if (name.empty()) return nullptr;
    if (auto shape = PrimitiveByName(name)) {
        auto it = primitives_.find(*shape);
        if (it == primitives_.end())
            it = primitives_.emplace(*shape, Upload(MakePrimitive(*shape))).first;
        return &it->second;
    }
    if (auto it = files_.find(name); it != files_.end()) return it->second ? &*it->second : nullptr;
    const std::string rel =
        "meshes/" + name + (name.size() > 4 && name.ends_with(".obj") ? "" : ".obj");
    const std::string who =
        " (mesh of " + ObjectPath(renderer.gameObject()) + "); drawing its bounds";
    std::optional<GpuMesh> loaded;
    const auto path = engine.assets().Resolve(rel);
    if (!path || !engine.assets().Exists(rel)) {
        Log::Debug("Mesh file not found: assets/" + rel + who);
    } else {
        std::string error;
        if (auto mesh = LoadObjMesh(path->string(), &error))
            loaded = Upload(*mesh);
        else
            Log::Error("Mesh refused: " + error + who);
    }
    auto& slot = files_.emplace(name, std::move(loaded)).first->second;
    return slot ? &*slot : nullptr;
}

int WorldPass::Draw(Engine& engine, int width, int height) {
    Rendering* rendering = engine.FindSystem<Rendering>();
    Camera* camera = rendering ? rendering->mainCamera() : nullptr;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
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
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
    if (!camera) return 0;

    const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    glUseProgram(program_.id());
    gl::SetUniform(light_, towardsLight);
    glUniform1f(ambient_, ambient);
    int drawn = 0;
    GLuint bound = 0;
    for (Renderer* r : rendering->renderers()) {
        if (!r || !r->isVisible()) continue;
        const GpuMesh* mesh = MeshOf(engine, *r);
        Matrix4x4 model;
        if (mesh) {
            model = r->transform().localToWorldMatrix();
        } else {
            const Bounds b = r->bounds();
            model = Matrix4x4::Translate(b.center) * Matrix4x4::Scale(b.size());
            mesh = &box_;
        }
        gl::SetUniform(mvp_, viewProjection * model);
        gl::SetUniform(normalMatrix_, model.inverse().transpose());
        gl::SetUniform(color_, Tint(*r));
        if (mesh->vao.id() != bound) {
            bound = mesh->vao.id();
            glBindVertexArray(bound);
        }
        glDrawArrays(GL_TRIANGLES, 0, mesh->count);
        ++drawn;
    }
    glBindVertexArray(0);
    return drawn;
}

}  // namespace engine
