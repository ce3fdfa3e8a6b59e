/*
 * Keeps one message on a countdown and lays it out as a bordered panel with wrapped text. show()
 * replaces the text and restarts the countdown, advance() runs it down, and append() adds nothing
 * once it has reached zero. Sizes are given for a 1280x720 frame and scaled to the real one.
 */
#include "app/window/LinkNotice.h"

#include <algorithm>

namespace app {

namespace {
constexpr double kFadeSeconds = 0.4;
} // namespace

LinkNoticeSettings defaultLinkNoticeSettings()
{
    LinkNoticeSettings s;
    s.seconds = 6.0;
    return s;
}

void LinkNotice::show(const std::string& url)
{
    text_ = "This link cannot be opened here. Visit:\n" + url;
    left_ = settings_.seconds;
}

void LinkNotice::advance(double seconds) { left_ = std::max(0.0, left_ - seconds); }

void LinkNotice::append(eng::gfx::DrawList& list, int width, int height) const
{
    if (!visible()) {
        return;
    }
    // The smaller of the two ratios keeps the panel's shape on any frame: 1920x720 gives 1, not
    // 1.5.
    const float s = std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f);
    // Full opacity until the last 0.4 s, then a linear fade: 0.1 s left gives 0.25.
    const float alpha = static_cast<float>(std::min(1.0, left_ / kFadeSeconds));
    const float w = std::min(900.0f * s, static_cast<float>(width) - 20.0f * s);
    const float h = 110.0f * s;
    const float x = 0.5f * (static_cast<float>(width) - w);
    const float y = static_cast<float>(height) - h - 150.0f * s;
    eng::gfx::UiRect panel;
    panel.rect = eng::gfx::ScreenRect{x, y, w, h};
    panel.colour = eng::Vec4(0.04f, 0.07f, 0.13f, 0.92f * alpha);
    panel.cornerRadius = 14.0f * s;
    panel.borderWidth = 3.0f * s;
    panel.borderColour = eng::Vec4(0.96f, 0.65f, 0.14f, alpha);
    panel.shadow = eng::gfx::UiShadow{eng::Vec4(0.0f, 0.0f, 0.0f, 0.4f * alpha), eng::Vec2(0.0f, 4.0f * s), 10.0f * s};
    list.ui.emplace_back(panel);
    eng::gfx::UiText label;
    label.text = text_;
    label.rect = eng::gfx::ScreenRect{x + 20.0f * s, y, w - 40.0f * s, h};
    label.fontSize = 26.0f * s;
    label.colour = eng::Vec4(1.0f, 1.0f, 1.0f, alpha);
    label.horizontal = eng::gfx::HAlign::Centre;
    label.vertical = eng::gfx::VAlign::Middle;
    label.wrap = true;
    list.ui.emplace_back(std::move(label));
}

} // namespace app
