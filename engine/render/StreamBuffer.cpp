/*
 * Refills a GL array buffer, enlarging its storage when needed.
 */
#include "engine/render/StreamBuffer.h"

#include <algorithm>

namespace eng::gfx {

void StreamBuffer::upload(const void* data, std::size_t bytes)
{
    bind();
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
    }
    // Fresh storage spares the write from waiting for draws still reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace eng::gfx
