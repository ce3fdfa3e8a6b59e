/*
 * Allocates the buffers a frame is drawn into, merges their samples and copies the picture back to
 * memory. create() settles the sample count, and that count decides whether drawing goes to a
 * separate multisampled framebuffer or straight into the resolved one. bindForDrawing() and
 * resolve() branch on the same count, so they agree with what create() built. read() takes its
 * pixels from the resolved framebuffer, so resolve() has to run after drawing and before it. The
 * methods here call GL and need the context current.
 */
#include "engine/render/FrameTarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eng::gfx {
namespace {

// Judges whatever is bound to GL_FRAMEBUFFER, so the caller binds the framebuffer first; `what`
// only labels the message.
bool complete(const char* what, std::string& error)
{
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        return true;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", status);
    error = std::string(what) + " framebuffer is incomplete (status " + code + ")";
    return false;
}

// Leaves the new renderbuffer bound and hands its name to the caller, who must own and delete it.
GLuint makeRenderbuffer(GLenum format, int width, int height, int samples)
{
    const GLuint rb = gl::genRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    return rb;
}

} // namespace

bool FrameTarget::create(int width, int height, int samples, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "frame size must be positive, got " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Both size checks come before any member changes, so a refused size leaves the earlier
    // buffers usable.
    if (width > maxSize || height > maxSize) {
        error = "frame size " + std::to_string(width) + "x" + std::to_string(height) + " is beyond the GPU's " +
                std::to_string(maxSize);
        return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs. With a GPU limit of
    // 4, a request for 8 gives 4 and a request for 0 gives 1.
    samples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
    width_ = width;
    height_ = height;

    // Emptied first, so that going from several samples to one leaves no old multisampled buffers
    // behind.
    multisampled_.reset();
    multisampledColour_.reset();
    resolvedColour_.reset(makeRenderbuffer(GL_RGBA8, width, height, 1));
    resolved_.reset(gl::genFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColour_.get());
    // Depth takes the sample count of the colour buffer it is drawn with, since the attachments of
    // one framebuffer must agree on it.
    depth_.reset(makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, samples_));
    if (samples_ > 1) {
        multisampledColour_.reset(makeRenderbuffer(GL_RGBA8, width, height, samples_));
        multisampled_.reset(gl::genFramebuffer());
        // Checked while the resolve framebuffer is still bound; the next bind would make the check
        // look at the other one.
        if (!complete("resolve", error)) {
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled_.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, multisampledColour_.get());
    }
    // Goes to whichever framebuffer is bound by now: the multisampled one, or the resolved one
    // when there is a single sample.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
    return complete(samples_ > 1 ? "multisampled" : "frame", error);
}

void FrameTarget::bindForDrawing() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 1 ? multisampled_.get() : resolved_.get());
}

void FrameTarget::resolve() const
{
    if (samples_ <= 1) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.get());
    // Source and target rectangles are equal because a multisample resolve cannot scale.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

Image FrameTarget::read() const
{
    Image image;
    image.width = width_;
    image.height = height_;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    image.rgba.resize(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.get());
    // A row of 4-byte pixels is already a multiple of 4, so this alignment adds no padding and
    // `row` matches what GL writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    std::vector<std::uint8_t> swap(row);
    // GL delivers the bottom row first, so rows are swapped in pairs. With height 5, rows 0 and 1
    // trade with 4 and 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* top = image.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = image.rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return image;
}

} // namespace eng::gfx
