#pragma once
#include "engine/render/GlObject.h"

#include <cstddef>

namespace eng::gfx {

// An array buffer whose contents are replaced every frame; its storage only grows, at least doubling.
class StreamBuffer {
public:
    void build() { buffer_.reset(gl::genBuffer()); }
    void bind() const { glBindBuffer(GL_ARRAY_BUFFER, buffer_.get()); }
    // Replaces the contents with `bytes` of `data` and leaves the buffer bound to GL_ARRAY_BUFFER.
    void upload(const void* data, std::size_t bytes);

private:
    GlBuffer buffer_;
    std::size_t capacity_ = 0;
};

} // namespace eng::gfx
