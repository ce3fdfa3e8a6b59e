#pragma once
#include "app/window/ScenePainter.h"
#include "engine/core/EngineSystem.h"

namespace app {

// Draws the scene in the engine's drawing step, so that the engine's frame timings count it. The
// loop shows the frame afterwards (showing waits for the display).
class DrawSystem : public eng::EngineSystem {
public:
    explicit DrawSystem(GpuView& view) : painter_(view) {}

    void setPointer(const eng::PointerState& pointer) { pointer_ = pointer; }
    void setOverlay(const FrameOverlay* overlay) { overlay_ = overlay; }
    void setNotice(const LinkNotice* notice) { notice_ = notice; }
    // Whether the last engine frame drew a picture; reading it clears it.
    bool takeDrawn()
    {
        const bool drawn = drawn_;
        drawn_ = false;
        return drawn;
    }

    void draw(eng::Engine& engine) override { drawn_ = painter_.paint(engine, pointer_, overlay_, notice_); }

private:
    ScenePainter painter_;
    eng::PointerState pointer_;
    const FrameOverlay* overlay_ = nullptr;
    const LinkNotice* notice_ = nullptr;
    bool drawn_ = false;
};

} // namespace app
