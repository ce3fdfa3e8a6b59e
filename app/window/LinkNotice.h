#pragma once
#include "engine/render/DrawList.h"

#include <string>

namespace app {

struct LinkNoticeSettings {
    double seconds; // how long a notice stays, in real time
};

LinkNoticeSettings defaultLinkNoticeSettings();

// The short notice shown when a link cannot be opened here: it names the address, so the player
// can visit it by hand, and goes after a few seconds.
class LinkNotice {
public:
    explicit LinkNotice(LinkNoticeSettings settings = defaultLinkNoticeSettings()) : settings_(settings) {}

    void show(const std::string& url);
    // After each frame: the real time it took.
    void advance(double seconds);
    bool visible() const { return left_ > 0.0; }
    const std::string& text() const { return text_; }
    // Adds the notice near the bottom of a frame of this size while it shows.
    void append(eng::gfx::DrawList& list, int width, int height) const;

private:
    LinkNoticeSettings settings_;
    std::string text_;
    double left_ = 0.0;
};

} // namespace app
