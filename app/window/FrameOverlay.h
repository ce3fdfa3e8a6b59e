#pragma once
#include "engine/core/Clock.h"
#include "engine/render/DrawList.h"

#include <string>
#include <utility>

namespace app {

// The frame-time overlay (F3): milliseconds of update, physics and drawing, and frames per second,
// averaged over half a second so that the numbers can be read. It also shows the window's short
// notices (what the share button copied) near the bottom of the screen for a few seconds.
class FrameOverlay {
public:
    static constexpr double kNoticeSeconds = 2.5;

    void toggle() { visible_ = !visible_; }
    void showNotice(std::string text)
    {
        notice_ = std::move(text);
        noticeLeft_ = kNoticeSeconds;
    }
    const std::string& notice() const { return notice_; }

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
    std::string notice_;
    double noticeLeft_ = 0.0;
};

} // namespace app
