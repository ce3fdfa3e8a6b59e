#pragma once
#include "app/web/StoreSync.h"
#include "app/web/WebAudio.h"
#include "app/window/FocusPause.h"
#include "app/window/FrameOverlay.h"
#include "app/window/GpuView.h"
#include "app/window/InputFeed.h"
#include "app/window/LinkNotice.h"
#include "engine/core/Engine.h"

#include <memory>
#include <string>

namespace app {

class DrawSystem;

// Where the page keeps the game: the packed scenes and the IndexedDB-backed folder of the progress.
struct WebGameSettings {
    std::string scenesDir;
    std::string dataDir;
    float fixedFrameSeconds; // a step of the page's tests
};

WebGameSettings defaultWebGameSettings();

// The game in a web page: the engine with the game's systems drawing into the page's canvas, fed
// by the page's pointers, keys, tilt and visibility, playing through Web Audio and saving through
// IndexedDB. The page calls frame() once per animation frame.
class WebGame {
public:
    // Starts the game and loads the first scene, or returns null with the reason.
    static std::unique_ptr<WebGame> start(const WebGameSettings& settings, std::string& error);
    ~WebGame();

    // One animation frame at the page's clock (milliseconds); false once the player has quit.
    bool frame(double nowMilliseconds);
    // Frames of the fixed step, each drawn, with no animation frame (the page's tests).
    void step(int frames);

    // A pointer's phase: 0 down, 1 move, 2 up, 3 cancelled; positions in canvas pixels.
    void pointer(int phase, double id, eng::Vec2 at, eng::Vec2 moved);
    void key(const std::string& code, bool down);
    // The device's tilt along the screen's x axis, in g.
    void tilt(float x);
    void setHidden(bool hidden);

    bool paused() const { return focus_.paused(); }
    bool quit() const { return quit_; }
    // The link notice's text while it shows, else the last share's notice.
    const std::string& notice() const { return notice_.visible() ? notice_.text() : overlay_.notice(); }
    eng::Engine& engine() { return *engine_; }

private:
    WebGame() = default;
    void runFrame(double seconds, double nowSeconds);

    WebGameSettings settings_;
    std::unique_ptr<GpuView> view_;
    std::unique_ptr<eng::Engine> engine_;
    DrawSystem* draw_ = nullptr;
    InputFeed input_;
    FocusPause focus_;
    FrameOverlay overlay_;
    LinkNotice notice_;
    WebAudio audio_;
    StoreSync sync_;
    double lastMilliseconds_ = 0.0;
    bool quit_ = false;
};

} // namespace app
