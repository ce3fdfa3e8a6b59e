#pragma once
#include "engine/core/EngineSystem.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace eng {

// Saves the picture on the screen. A front end with a screen installs it; game code finds it with
// engine().findSystem<eng::ScreenCapture>() and gets nothing when running headless.
class ScreenCapture : public EngineSystem {
public:
    static constexpr float kMaximumScale = 8.0f;

    using Writer = std::function<bool(const std::filesystem::path&, float, std::string&)>;

    explicit ScreenCapture(Writer writer) : writer_(std::move(writer)) {}

    // Writes the screen as a PNG: the last shown frame shrunk by a `scale` up to 1, or the scene drawn
    // anew at `scale` times the screen's size above 1; false with the reason in `error`.
    bool capture(const std::filesystem::path& path, float scale, std::string& error)
    {
        if (!(scale > 0.0f) || scale > kMaximumScale) {
            error = "capture scale must be above 0 and at most 8";
            return false;
        }
        return writer_(path, scale, error);
    }

private:
    Writer writer_;
};

} // namespace eng
