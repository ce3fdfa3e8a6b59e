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
    using Writer = std::function<bool(const std::filesystem::path&, float, std::string&)>;

    explicit ScreenCapture(Writer writer) : writer_(std::move(writer)) {}

    // Writes the last shown frame as a PNG, shrunk by `scale` (0 ... 1); false with the reason in `error`.
    bool capture(const std::filesystem::path& path, float scale, std::string& error)
    {
        if (!(scale > 0.0f && scale <= 1.0f)) {
            error = "capture scale must be in (0, 1]";
            return false;
        }
        return writer_(path, scale, error);
    }

private:
    Writer writer_;
};

} // namespace eng
