// The GPU context of the browser build: WebGL2 on the page's canvas (#canvas). Offscreen mode is a
// frame that is never shown; the canvas is then only a host for the context.
#include "engine/render/GpuContext.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace eng::gfx {

namespace {
constexpr const char* kCanvas = "#canvas";
} // namespace

struct GpuContext::Platform {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

    ~Platform()
    {
        if (context > 0) {
            emscripten_webgl_destroy_context(context);
        }
    }
};

GpuContext::GpuContext(ContextMode mode) : mode_(mode), platform_(std::make_unique<Platform>()) {}

GpuContext::~GpuContext() { makeCurrent(); }

bool GpuContext::openWindow(const ContextSettings&, std::string& error)
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Frames are drawn into a framebuffer object and copied to the canvas, which needs no depth.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // The page asks for it when its pixels are read back (tests).
    attributes.preserveDrawingBuffer = EM_ASM_INT({ return Module.preserveDrawingBuffer ? 1 : 0; });
    platform_->context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (platform_->context <= 0) {
        error = "cannot open a WebGL2 context on " + std::string(kCanvas) + " (error " +
                std::to_string(static_cast<long>(platform_->context)) + ")";
        return false;
    }
    emscripten_webgl_make_context_current(platform_->context);
    return true;
}

bool GpuContext::openOffscreen(const ContextSettings& settings, std::string& error) { return openWindow(settings, error); }

SDL_Window* GpuContext::window() const { return nullptr; }

void GpuContext::makeCurrent() const
{
    if (platform_->context > 0) {
        emscripten_webgl_make_context_current(platform_->context);
    }
}

bool GpuContext::drawableSize(int& width, int& height) const
{
    return emscripten_get_canvas_element_size(kCanvas, &width, &height) == EMSCRIPTEN_RESULT_SUCCESS;
}

// The browser shows the canvas when the animation frame returns.
void GpuContext::swap() const {}

} // namespace eng::gfx
