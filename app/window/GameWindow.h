#pragma once
#include "app/window/AudioOutput.h"
#include "app/window/FocusPause.h"
#include "app/window/FrameOverlay.h"
#include "app/window/GpuView.h"
#include "app/window/InputMapper.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace app {

class DrawSystem;

struct WindowSettings {
    std::string title;
    int width;  // screen units
    int height;
    double minimumFrameSeconds; // a cap for displays that do not wait for vertical sync
};

WindowSettings defaultWindowSettings();

// The game in a window: the engine with the game's systems, the picture, the sound and the input.
class GameWindow {
public:
    // Opens the window's GL context and renderer, or returns null with the reason (no display).
    static std::unique_ptr<GpuView> openView(const WindowSettings& settings, std::string& error);
    // Starts the game in an opened view and loads the named scene (the first when empty), or returns
    // null with the reason.
    static std::unique_ptr<GameWindow> start(std::unique_ptr<GpuView> view, const eng::EngineSettings& engineSettings,
                                             const WindowSettings& settings, std::string& error,
                                             const std::string& scene = {});
    ~GameWindow();

    // One displayed frame: events, input, the engine's frame with its drawing, showing it, sound.
    // False once the game should end.
    bool frame();
    eng::Engine& engine() { return *engine_; }

private:
    GameWindow() = default;
    void pollEvents();

    WindowSettings settings_;
    std::unique_ptr<GpuView> view_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<eng::Engine> engine_;
    DrawSystem* draw_ = nullptr;
    InputMapper input_;
    FocusPause focus_;
    FrameOverlay overlay_;
    std::uint64_t lastCounter_ = 0;
    bool quit_ = false;
};

} // namespace app
