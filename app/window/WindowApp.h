#pragma once
#include "engine/core/Engine.h"

#include <filesystem>
#include <string>

namespace app {

// The game with a screen. With `screenshot` set it renders `frames` frames offscreen at 1280x720 with
// a fixed frame time of 1/60 s and saves the last one as a PNG; otherwise it opens the window and
// runs until the player quits (or for `frames` frames when that is not negative). It starts on the
// named scene (the first of the list when empty). Returns the exit status: 1 when there is no
// display or the game cannot start.
int runWindow(const eng::EngineSettings& settings, long frames, const std::filesystem::path& screenshot,
    const std::string& scene = {});

// Renders the engine's current scene offscreen at 1280x720 and saves it as a PNG; false with the
// reason in `error`.
bool renderScreenshot(eng::Engine& engine, const std::filesystem::path& file, std::string& error);

} // namespace app
