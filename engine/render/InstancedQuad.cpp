/*
 * Keeps one vertex array that pairs four fixed corners with per-instance floats laid out as the
 * caller describes. build() needs a current GL context and comes first; upload() then supplies the
 * instances that draw() reads.
 */
#include "engine/render/InstancedQuad.h"

namespace eng::gfx {

void InstancedQuad::build(std::size_t instanceStride, std::initializer_list<Attribute> attributes)
{
    vertexArray_.reset(gl::genVertexArray());
    corners_.reset(gl::genBuffer());
    instances_.build();
    glBindVertexArray(vertexArray_.get());
    const float corners[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, corners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // glVertexAttribPointer takes the buffer bound at the call, so the instance buffer has to
    // replace the corners here.
    instances_.bind();
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(instanceStride),
                              reinterpret_cast<const void*>(a.offset));
        glVertexAttribDivisor(a.index, 1);
    }
    glBindVertexArray(0);
}

void InstancedQuad::draw(std::size_t count) const
{
    glBindVertexArray(vertexArray_.get());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

} // namespace eng::gfx
