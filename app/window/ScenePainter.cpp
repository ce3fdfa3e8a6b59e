/*
 * Has the scene drawer build a draw list from the engine and the view's renderer draw it, either
 * into the view's own frame or into a separate target that is read back and written as a PNG. Both
 * paths use the same drawer, and so the same list.
 */
#include "app/window/ScenePainter.h"

#include "app/window/FrameOverlay.h"
#include "app/window/GpuView.h"
#include "engine/render/FrameTarget.h"
#include "engine/render/Image.h"

#include <cmath>
#include "app/window/LinkNotice.h"

namespace app {

bool ScenePainter::paint(eng::Engine& engine, const eng::PointerState& pointer, const FrameOverlay* overlay,
                         const LinkNotice* notice)
{
    eng::gfx::GpuContext& context = *view_.context;
    if (!context.beginFrame()) {
        return false;
    }
    const int width = context.width();
    const int height = context.height();
    drawer_.build(engine, width, height, pointer);
    // Both layers are appended after build(), behind the scene's own entries, with the notice
    // last.
    if (overlay) {
        overlay->append(drawer_.list(), width, height);
    }
    if (notice) {
        notice->append(drawer_.list(), width, height);
    }
    view_.renderer->render(drawer_.list(), width, height);
    return true;
}

bool ScenePainter::saveEnlarged(eng::Engine& engine, float scale, const std::string& path, std::string& error)
{
    eng::gfx::GpuContext& context = *view_.context;
    if (context.width() <= 0 || context.height() <= 0) {
        error = "no frame has been drawn yet";
        return false;
    }
    // Rounded, not cut off: 1366 wide at a scale of 0.75 is 1024.5 and becomes 1025.
    const int width = static_cast<int>(std::lround(static_cast<float>(context.width()) * scale));
    const int height = static_cast<int>(std::lround(static_cast<float>(context.height()) * scale));
    // This path does not go through beginFrame(), so the context is made current before the target
    // is created.
    context.makeCurrent();
    eng::gfx::FrameTarget target;
    if (!target.create(width, height, 1, error)) {
        return false;
    }
    target.bindForDrawing();
    drawer_.build(engine, width, height);
    view_.renderer->render(drawer_.list(), width, height);
    target.resolve();
    const eng::gfx::Image picture = target.read();
    if (!eng::gfx::savePng(path, picture.rgba, picture.width, picture.height)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace app
