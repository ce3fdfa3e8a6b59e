/*
 * Turns per-frame timings into text that changes about twice a second, and adds that text and a
 * timed notice to a frame's draw list. record sums timings until the window is full, then rewrites
 * the text and starts again; append only reads the result, so it can run in every frame. The
 * notice is drawn whether or not the panel is switched on.
 */
#include "app/window/FrameOverlay.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {
constexpr double kWindowSeconds = 0.5;
// A notice counts down by at most this much a frame, so a stalled frame cannot skip it unseen.
constexpr double kNoticeStepSeconds = 0.1;
} // namespace

void FrameOverlay::record(const eng::FrameTimings& timings, double frameSeconds)
{
    // A 2.5 second notice therefore lasts for about 25 frames at the least, even when each of them
    // takes a second.
    noticeLeft_ -= std::min(frameSeconds, kNoticeStepSeconds);
    if (noticeLeft_ <= 0.0) {
        notice_.clear();
    }
    sum_.update += timings.update;
    sum_.physics += timings.physics;
    sum_.draw += timings.draw;
    seconds_ += frameSeconds;
    ++frames_;
    if (seconds_ < kWindowSeconds) {
        return;
    }
    // Dividing by the measured time, not by the nominal half second, keeps the rate right when the
    // last frame overruns: 33 frames in 0.55 s give 60 fps.
    const double n = frames_;
    char line[160];
    std::snprintf(line, sizeof line, "%.0f fps\nupdate %.2f ms\nphysics %.2f ms\ndrawing %.2f ms", n / seconds_,
                  sum_.update / n, sum_.physics / n, sum_.draw / n);
    text_ = line;
    sum_ = eng::FrameTimings{};
    seconds_ = 0.0;
    frames_ = 0;
}

void FrameOverlay::append(eng::gfx::DrawList& list, int width, int height) const
{
    // The smaller ratio wins and never drops below 1: 1920x1080 gives 1.5, 2560x720 gives 1, and
    // so does 640x360.
    const float s = std::max(1.0f, std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f));
    if (!notice_.empty()) {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        eng::gfx::UiRect plate;
        plate.rect = eng::gfx::ScreenRect{w / 2 - 360.0f * s, h - 200.0f * s, 720.0f * s, 50.0f * s};
        plate.colour = eng::Vec4(0.0f, 0.0f, 0.0f, 0.7f);
        plate.cornerRadius = 10.0f * s;
        list.ui.emplace_back(plate);
        eng::gfx::UiText line;
        line.text = notice_;
        line.rect = plate.rect;
        line.fontSize = 22.0f * s;
        line.colour = eng::Vec4(1.0f);
        line.horizontal = eng::gfx::HAlign::Centre;
        line.vertical = eng::gfx::VAlign::Middle;
        list.ui.emplace_back(std::move(line));
    }
    if (!visible_) {
        return;
    }
    eng::gfx::UiRect panel;
    const float left = static_cast<float>(width) - 220.0f * s;
    const float top = 120.0f * s;
    panel.rect = eng::gfx::ScreenRect{left, top, 210.0f * s, 96.0f * s};
    panel.colour = eng::Vec4(0.0f, 0.0f, 0.0f, 0.6f);
    panel.cornerRadius = 6.0f * s;
    list.ui.emplace_back(panel);
    eng::gfx::UiText label;
    label.text = text_;
    label.rect = eng::gfx::ScreenRect{left + 10.0f * s, top + 6.0f * s, 190.0f * s, 84.0f * s};
    label.fontSize = 16.0f * s;
    label.colour = eng::Vec4(0.75f, 1.0f, 0.75f, 1.0f);
    label.horizontal = eng::gfx::HAlign::Left;
    label.vertical = eng::gfx::VAlign::Top;
    list.ui.emplace_back(std::move(label));
}

} // namespace app
