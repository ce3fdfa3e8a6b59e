#pragma once
#include "app/window/AudioOutput.h"
#include "app/window/FocusPause.h"
#include "app/window/FrameOverlay.h"
#include "app/window/GpuView.h"
#include "app/window/InputMapper.h"
#include "app/window/ScenePainter.h"
#include "app/window/LinkNotice.h"
#include "app/window/UrlOpener.h"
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
    std::string firstScene;     // the scene to open by name; empty: the first of the list
    UrlOpenerSettings urlOpener;
};

WindowSettings defaultWindowSettings();

// The game in a window: the engine with the game's systems, the picture, the sound and the input.
class GameWindow {
public:
    // Opens the window's GL context and renderer, or returns null with the reason (no display).
    static std::unique_ptr<GpuView> openView(const WindowSettings& settings, std::string& error);
    // Starts the game in an opened view and loads its first scene (the settings' firstScene or the
    // list's first), or returns null with the reason.
    static std::unique_ptr<GameWindow> start(std::unique_ptr<GpuView> view, const eng::EngineSettings& engineSettings,
                                             const WindowSettings& settings, std::string& error);
    ~GameWindow();

    // One displayed frame: events, input, the engine's frame with its drawing, showing it, sound.
    // False once the game should end.
    bool frame();
    eng::Engine& engine() { return *engine_; }
    const LinkNotice& notice() const { return notice_; }

private:
    GameWindow() = default;
    void pollEvents();
    void cannotOpen(const std::string& url, const std::string& why);

    WindowSettings settings_;
    std::unique_ptr<GpuView> view_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<eng::Engine> engine_;
    DrawSystem* draw_ = nullptr;
    std::unique_ptr<ScenePainter> capturePainter_;
    InputMapper input_;
    FocusPause focus_;
    FrameOverlay overlay_;
    std::unique_ptr<UrlOpener> urls_;
    LinkNotice notice_;
    std::uint64_t lastCounter_ = 0;
    bool quit_ = false;
};

} // namespace app
