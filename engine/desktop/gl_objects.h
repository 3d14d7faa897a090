#pragma once
// Owning handles of OpenGL objects and the shader programs the desktop back end draws with.
// Every handle deletes its object when it goes; they must go while the GL context that made
// them is still current (the window outlives everything it draws).

#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/core/math.h"

namespace engine::gl {

// One GL name and the call that deletes it.
template <void (*Delete)(GLuint)>
class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint id) : id_(id) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteProgram(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);

using Buffer = Handle<DeleteBuffer>;
using VertexArray = Handle<DeleteVertexArray>;
using Texture = Handle<DeleteTexture>;
using Program = Handle<DeleteProgram>;
using Framebuffer = Handle<DeleteFramebuffer>;
using Renderbuffer = Handle<DeleteRenderbuffer>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
Texture MakeTexture();

// Compiles and links a vertex and a fragment shader; the error holds the driver's log.
std::optional<Program> BuildProgram(const char* vertexSource, const char* fragmentSource,
                                    std::string* error);

// An RGBA texture of 8-bit pixels, rows from the top, linear filtering, clamped edges.
Texture UploadRgba(int width, int height, const unsigned char* pixels);

// Attribute `index` of the bound vertex array reads `count` floats at `offset` bytes into
// each vertex of `stride` bytes of the bound buffer.
inline void FloatAttribute(GLuint index, GLint count, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset));
}

inline void SetUniform(GLint location, const Matrix4x4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}
inline void SetUniform(GLint location, const Color& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}
inline void SetUniform(GLint location, const Vector3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace engine::gl
