#pragma once
#include "engine/core/Clock.h"
#include "engine/render/DrawList.h"

#include <string>

namespace app {

// The frame-time overlay (F3): milliseconds of update, physics and drawing, and frames per second,
// averaged over half a second so that the numbers can be read.
class FrameOverlay {
public:
    void toggle() { visible_ = !visible_; }

    // After each frame: the engine's timings and the real time the frame took.
    void record(const eng::FrameTimings& timings, double frameSeconds);
    // Adds the panel at the top right of a frame of this size, below the corner where screens keep
    // their pause or cash panel.
    void append(eng::gfx::DrawList& list, int width, int height) const;
    const std::string& text() const { return text_; }

private:
    bool visible_ = false;
    eng::FrameTimings sum_;
    double seconds_ = 0.0;
    int frames_ = 0;
    std::string text_ = "fps --";
};

} // namespace app
