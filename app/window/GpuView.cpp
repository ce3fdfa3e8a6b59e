/*
 * Builds a GL context with its renderer, for a window or offscreen, and saves its pixels as PNG
 * files. Both ways of opening go through open, which makes the context first because the renderer
 * is created on it, and gives up with null if either step fails.
 */
#include "app/window/GpuView.h"

#include "engine/render/Image.h"

namespace app {

std::unique_ptr<GpuView> GpuView::open(const eng::gfx::ContextSettings& settings, std::string& error)
{
    auto view = std::make_unique<GpuView>();
    view->context = eng::gfx::GpuContext::open(settings, error);
    if (!view->context) {
        return nullptr;
    }
    view->renderer = eng::gfx::Renderer::create(eng::gfx::defaultRendererSettings(), error);
    if (!view->renderer) {
        return nullptr;
    }
    return view;
}

std::unique_ptr<GpuView> GpuView::offscreen(int width, int height, std::string& error)
{
    eng::gfx::ContextSettings settings = eng::gfx::defaultContextSettings();
    settings.mode = eng::gfx::ContextMode::Offscreen;
    settings.width = width;
    settings.height = height;
    return open(settings, error);
}

bool saveFrame(const eng::gfx::GpuContext& context, const std::string& path, float scale, std::string& error)
{
    // A scale of 1 or more takes the full-size pixels; 0.5 goes through the scaled capture.
    const eng::gfx::Image frame = scale >= 1.0f ? context.readPixels() : context.captureScaled(scale);
    if (frame.width <= 0 || frame.height <= 0) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (!eng::gfx::savePng(path, frame.rgba, frame.width, frame.height)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace app
