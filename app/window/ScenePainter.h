#pragma once
#include "engine/render/SceneDrawer.h"

#include <string>

namespace eng {
class Engine;
}

namespace app {

class FrameOverlay;
class LinkNotice;
struct GpuView;

// Draws the engine's scene into a GPU view's frame: the scene drawer's list, then the window's own layers.
class ScenePainter {
public:
    explicit ScenePainter(GpuView& view) : view_(view) {}

    // Starts the frame and draws it, then the overlay and the notice when given; false when there is nothing to draw into (a minimised window).
    // The caller ends the frame with the context's endFrame.
    bool paint(eng::Engine& engine, const eng::PointerState& pointer = {}, const FrameOverlay* overlay = nullptr,
               const LinkNotice* notice = nullptr);
    // Draws the scene anew into a frame of its own, `scale` times the size of the view's frame, and
    // writes it as a PNG; false with the reason in `error`.
    bool saveEnlarged(eng::Engine& engine, float scale, const std::string& path, std::string& error);

    // The draw list of the last frame painted.
    const eng::gfx::DrawList& lastList() const { return drawer_.list(); }

private:
    GpuView& view_;
    eng::SceneDrawer drawer_;
};

} // namespace app
