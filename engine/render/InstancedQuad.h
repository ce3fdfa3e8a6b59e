#pragma once
#include "engine/render/GlObject.h"
#include "engine/render/StreamBuffer.h"

#include <cstddef>
#include <initializer_list>

namespace eng::gfx {

// A unit quad drawn once per instance: corners {0,0 1,0 0,1 1,1} at attribute 0 and float
// attributes read from an instance buffer that grows as needed.
class InstancedQuad {
public:
    // `components` floats taken from each instance at `offset` bytes.
    struct Attribute {
        GLuint index;
        GLint components;
        std::size_t offset;
    };

    void build(std::size_t instanceStride, std::initializer_list<Attribute> attributes);
    void upload(const void* data, std::size_t bytes) { instances_.upload(data, bytes); }
    // Draws `count` instances as a triangle strip from what was last uploaded.
    void draw(std::size_t count) const;

private:
    GlVertexArray vertexArray_;
    GlBuffer corners_;
    StreamBuffer instances_;
};

} // namespace eng::gfx
