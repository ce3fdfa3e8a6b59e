// The frame side of GpuContext, the same on every platform; the platform files open the context.
#include "engine/render/GpuContext.h"

#include "engine/render/Gl.h"
#include "engine/render/GlInfo.h"

namespace eng::gfx {

// The numbers, flags and enums of ContextSettings have no initialisers of their own, so each is
// set here. A field added there without one needs a line here too.
ContextSettings defaultContextSettings()
{
    ContextSettings s;
    s.mode = ContextMode::Window;
#ifdef __EMSCRIPTEN__
    s.api = GlApi::Es; // WebGL2 is GL ES 3.0
#else
    s.api = GlApi::Desktop;
#endif
    s.title = "Game";
    s.width = 540;
    s.height = 960;
    s.resizable = true;
    s.vsync = true;
    s.samples = 4;
    s.softwareSamples = 1;
    return s;
}

// The context is handed out only once its frame buffers exist too; on every failure the unique_ptr
// destroys whatever was opened so far.
std::unique_ptr<GpuContext> GpuContext::open(const ContextSettings& settings, std::string& error)
{
    if (settings.width <= 0 || settings.height <= 0) {
        error = "cannot open a " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                (settings.mode == ContextMode::Window ? " window" : " offscreen frame") + ": the size must be positive";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<GpuContext> context(new GpuContext(settings.mode));
    const bool opened = settings.mode == ContextMode::Window ? context->openWindow(settings, error)
                                                             : context->openOffscreen(settings, error);
    if (!opened) {
        return nullptr;
    }
    // Reads the renderer string, which needs the context that the opener has just made current.
    context->samples_ = glInfo().software ? settings.softwareSamples : settings.samples;
    int width = settings.width;
    int height = settings.height;
    // The settings give screen units but the target needs pixels: on a display with two pixels per
    // unit, 540x960 becomes 1080x1920.
    if (settings.mode == ContextMode::Window) {
        context->drawableSize(width, height);
    }
    std::string targetError;
    if (!context->target_.create(width, height, context->samples_, targetError)) {
        error = std::string(settings.api == GlApi::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context opened but " +
                targetError;
        return nullptr;
    }
    return context;
}

GlInfo GpuContext::info() const
{
    makeCurrent();
    return glInfo();
}

bool GpuContext::setOffscreenSize(int width, int height, std::string& error)
{
    if (mode_ != ContextMode::Offscreen) {
        error = "a window's frame follows the window's size";
        return false;
    }
    // An unchanged size keeps the buffers, and with them the last picture.
    if (width == target_.width() && height == target_.height()) {
        return true;
    }
    makeCurrent();
    return target_.create(width, height, samples_, error);
}

bool GpuContext::beginFrame()
{
    makeCurrent();
    if (mode_ == ContextMode::Window) {
        int width = 0;
        int height = 0;
        // A window without area ends here, before create() would refuse the size.
        if (!drawableSize(width, height) || width <= 0 || height <= 0) {
            return false;
        }
        std::string error;
        // The buffers are rebuilt only when the window's size has changed, as create() reallocates
        // all of them. A failed rebuild also means no frame.
        if ((width != target_.width() || height != target_.height()) && !target_.create(width, height, samples_, error)) {
            return false;
        }
    }
    target_.bindForDrawing();
    return true;
}

// Relies on beginFrame() having made the context current. Resolving comes first because present()
// copies from the resolved buffer.
void GpuContext::endFrame()
{
    target_.resolve();
    if (mode_ == ContextMode::Window) {
        present();
    }
}

void GpuContext::present() const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.resolvedFramebuffer());
    // Framebuffer 0 is the window's own. beginFrame() matched the target to the window's size, so
    // the copy is one to one.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const int w = target_.width();
    const int h = target_.height();
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    swap();
}

// Call it after endFrame() and before new drawing: with a single sample, drawing goes straight
// into the buffer read here.
Image GpuContext::readPixels() const
{
    makeCurrent();
    return target_.read();
}

Image GpuContext::captureScaled(float scale) const { return downscale(readPixels(), scale); }

} // namespace eng::gfx
