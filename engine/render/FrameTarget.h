#pragma once
#include "engine/render/GlObject.h"
#include "engine/render/Image.h"

#include <string>

namespace eng::gfx {

// The framebuffer a frame is drawn into: multisampled colour and depth, resolved into a plain
// colour buffer that can be read back or shown.
class FrameTarget {
public:
    // Makes buffers of the given size; `samples` is clamped to what the GPU offers (1 or less: none).
    bool create(int width, int height, int samples, std::string& error);
    void bindForDrawing() const;
    // Copies the multisampled picture into the resolved buffer.
    void resolve() const;
    // The resolved picture, RGBA8 rows from top to bottom.
    Image read() const;
    GLuint resolvedFramebuffer() const { return resolved_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GlFramebuffer multisampled_;
    GlFramebuffer resolved_;
    GlRenderbuffer multisampledColour_;
    GlRenderbuffer depth_;
    GlRenderbuffer resolvedColour_;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
};

} // namespace eng::gfx
