/*
 * Creates and deletes OpenGL objects behind owning handles, builds shader programs and uploads
 * textures. The delete functions are the template arguments of the handle types, so a handle calls
 * its own when it is reset or destroyed. BuildProgram compiles both shaders, links them and passes
 * on the driver's log if a step fails. A GL context must be current for all of it.
 */
#include "engine/desktop/gl_objects.h"

#include <vector>

namespace engine::gl {

// GL deletes these objects by array, so the single name is passed by its address with a count of
// 1; programs are deleted by name directly.
void DeleteBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
void DeleteVertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
void DeleteTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
void DeleteProgram(GLuint id) {
    glDeleteProgram(id);
}
void DeleteFramebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
void DeleteRenderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}

Buffer MakeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}
VertexArray MakeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}
Texture MakeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}

namespace {

// GL entry points are pointers filled in at run time; these give them fixed addresses.
void GetShaderiv(GLuint id, GLenum what, GLint* out) {
    glGetShaderiv(id, what, out);
}
void GetShaderInfoLog(GLuint id, GLsizei size, GLsizei* length, GLchar* text) {
    glGetShaderInfoLog(id, size, length, text);
}
void GetProgramiv(GLuint id, GLenum what, GLint* out) {
    glGetProgramiv(id, what, out);
}
void GetProgramInfoLog(GLuint id, GLsizei size, GLsizei* length, GLchar* text) {
    glGetProgramInfoLog(id, size, length, text);
}

// The info log of a shader or a program.
template <void (*GetIv)(GLuint, GLenum, GLint*), void (*GetLog)(GLuint, GLsizei, GLsizei*, GLchar*)>
std::string InfoLog(GLuint id) {
    GLint length = 0;
    GetIv(id, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero and is 0 when there is no log. At least one
    // zeroed char is kept, so text.data() is then a valid empty string.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
    GetLog(id, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

// The shader, or 0 with the compiler's log in `error`.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    if (error)
        *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 " shader: " + InfoLog<GetShaderiv, GetShaderInfoLog>(shader);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::optional<Program> BuildProgram(const char* vertexSource, const char* fragmentSource,
                                    std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return std::nullopt;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        // The shaders are bare names without a handle, so each way out has to delete them itself.
        glDeleteShader(vs);
        return std::nullopt;
    }
    // A handle from the start: the early return after a failed link deletes the program.
    Program program(glCreateProgram());
    glAttachShader(program.id(), vs);
    glAttachShader(program.id(), fs);
    glLinkProgram(program.id());
    // An attached shader is only marked here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = "link: " + InfoLog<GetProgramiv, GetProgramInfoLog>(program.id());
        return std::nullopt;
    }
    return program;
}

// Leaves the new texture bound to GL_TEXTURE_2D and the unpack alignment at 1.
Texture UploadRgba(int width, int height, const unsigned char* pixels) {
    Texture texture = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default filter expects mipmaps; with only level 0 uploaded, the texture would be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace engine::gl
