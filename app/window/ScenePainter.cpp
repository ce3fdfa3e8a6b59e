#include "app/window/ScenePainter.h"

#include "app/window/FrameOverlay.h"
#include "app/window/GpuView.h"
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
    if (overlay) {
        overlay->append(drawer_.list(), width, height);
    }
    if (notice) {
        notice->append(drawer_.list(), width, height);
    }
    view_.renderer->render(drawer_.list(), width, height);
    return true;
}

} // namespace app
