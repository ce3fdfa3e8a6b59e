/*
 * Gives GL object names a single, move-only owner. The delete function is a template parameter, so
 * each alias at the end is its own type and a texture cannot be moved into a buffer. The wrappers
 * in gl adapt GL's count-and-pointer calls to the one-name form that the template and its callers
 * use. Destruction and reset() can call GL, so the owning context must be current then.
 */
#pragma once
#include "engine/render/Gl.h"

#include <utility>

namespace eng::gfx {

// Owns one OpenGL object name and deletes it with the context that made it current.
template <void (*Delete)(GLuint)>
class GlObject {
public:
    GlObject() = default;
    // Takes ownership; explicit, so that a bare number never becomes an owner unnoticed.
    explicit GlObject(GLuint name) : name_(name) {}
    ~GlObject() { reset(); }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    // The source is left with 0, which its destructor skips, so the name is deleted once.
    GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept
    {
        // Without this test a self-move would delete the object and end up holding 0.
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Deletes the held name before taking the new one, so `name` must not be the one already held.
    void reset(GLuint name = 0)
    {
        if (name_ != 0) {
            Delete(name_);
        }
        name_ = name;
    }

private:
    GLuint name_ = 0;
};

namespace gl {
inline void deleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void deleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void deleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void deleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
inline void deleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }
inline void deleteProgram(GLuint n) { glDeleteProgram(n); }

inline GLuint genBuffer()
{
    GLuint n = 0;
    glGenBuffers(1, &n);
    return n;
}
inline GLuint genVertexArray()
{
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return n;
}
inline GLuint genTexture()
{
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
}
inline GLuint genFramebuffer()
{
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return n;
}
inline GLuint genRenderbuffer()
{
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    return n;
}
} // namespace gl

using GlBuffer = GlObject<gl::deleteBuffer>;
using GlVertexArray = GlObject<gl::deleteVertexArray>;
using GlTexture = GlObject<gl::deleteTexture>;
using GlFramebuffer = GlObject<gl::deleteFramebuffer>;
using GlRenderbuffer = GlObject<gl::deleteRenderbuffer>;
using GlProgram = GlObject<gl::deleteProgram>;

} // namespace eng::gfx
