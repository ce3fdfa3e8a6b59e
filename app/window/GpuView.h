#pragma once
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace app {

// A GL context and the renderer made on it, destroyed in the right order.
struct GpuView {
    std::unique_ptr<eng::gfx::GpuContext> context;
    std::unique_ptr<eng::gfx::Renderer> renderer;

    ~GpuView() { renderer.reset(); }

    // Opens a context with these settings and a renderer on it, or returns null with the reason.
    static std::unique_ptr<GpuView> open(const eng::gfx::ContextSettings& settings, std::string& error);
    // An offscreen frame of this many pixels; needs no display.
    static std::unique_ptr<GpuView> offscreen(int width, int height, std::string& error);
};

// Writes the last frame of a context as a PNG shrunk by `scale` (1: full size).
bool saveFrame(const eng::gfx::GpuContext& context, const std::string& path, float scale, std::string& error);

} // namespace app
