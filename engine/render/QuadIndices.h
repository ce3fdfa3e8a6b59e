#pragma once
#include "engine/render/GlObject.h"

#include <cstdint>
#include <vector>

namespace eng::gfx {

// An index buffer that draws quads (four vertices each, in the order top left, top right,
// bottom right, bottom left) as two triangles. Build it with the vertex array that uses it bound.
class QuadIndices {
public:
    static constexpr int kMaxQuads = 16383; // the most that 16-bit indices reach

    void build()
    {
        std::vector<std::uint16_t> indices;
        indices.reserve(kMaxQuads * 6);
        for (int q = 0; q < kMaxQuads; ++q) {
            const auto base = static_cast<std::uint16_t>(q * 4);
            indices.insert(indices.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                           base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
        }
        buffer_.reset(gl::genBuffer());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    GLuint get() const { return buffer_.get(); }

private:
    GlBuffer buffer_;
};

} // namespace eng::gfx
