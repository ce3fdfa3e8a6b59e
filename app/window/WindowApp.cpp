/*
 * Runs the game in a window or offscreen, and takes single pictures of an engine that already
 * exists. runWindow() goes offscreen when a screenshot path is given; either way it runs frames
 * until the limit is reached or the game ends, and turns a failure into a message on stderr and
 * status 1. renderScreenshot() stands apart: it keeps its own view and painter between calls and
 * paints without advancing the engine.
 */
#include "app/window/WindowApp.h"

#include "app/GameSetup.h"
#include "app/window/DrawSystem.h"
#include "app/window/GameWindow.h"
#include "app/window/GpuView.h"
#include "app/window/ScenePainter.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace app {

namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;

int runOffscreen(const eng::EngineSettings& settings, long frames, const std::filesystem::path& screenshot,
    const std::string& scene)
{
    std::string error;
    std::unique_ptr<GpuView> view = GpuView::offscreen(kShotWidth, kShotHeight, error);
    if (!view) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    auto engine = std::make_unique<eng::Engine>(settings);
    installSystems(*engine);
    auto draw = std::make_unique<DrawSystem>(*view);
    // Taken before the move below. The object itself stays where it is, so the reference holds for
    // as long as the engine keeps the system.
    DrawSystem& drawing = *draw;
    engine->addSystem(std::move(draw));
    if (auto* ui = engine->findSystem<eng::UiSystem>()) {
        // There is no window to report a size, so the UI gets the fixed one before the first scene
        // loads.
        ui->setScreenSize(eng::Vec2(kShotWidth, kShotHeight));
    }
    if (!loadStartScene(*engine, scene)) {
        std::fprintf(stderr, "game: the first scene cannot be loaded\n");
        return 1;
    }
    // Runs at least once, so a count of 0 or a negative one still leaves a picture to save.
    for (long f = 0; f < std::max(frames, 1L); ++f) {
        engine->frame(1.0f / 60.0f);
        // The context's frame is ended only if the draw system drew one during this engine frame.
        if (drawing.takeDrawn()) {
            view->context->endFrame();
        }
        if (engine->application().quitRequested) {
            break;
        }
    }
    // The engine goes first because its draw system refers to the view; the view must stay alive
    // for saveFrame().
    engine.reset();
    if (!saveFrame(*view->context, screenshot.string(), 1.0f, error)) {
        std::fprintf(stderr, "game: screenshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int runWindow(const eng::EngineSettings& settings, long frames, const std::filesystem::path& screenshot,
    const std::string& scene)
{
    if (!screenshot.empty()) {
        return runOffscreen(settings, frames, screenshot, scene);
    }
    std::string error;
    const WindowSettings windowSettings = defaultWindowSettings();
    std::unique_ptr<GpuView> view = GameWindow::openView(windowSettings, error);
    if (!view) {
        std::fprintf(stderr,
                     "game: %s\n"
                     "game: without a display, run headless:\n"
                     "  game --headless [--frames N]            run the game with no picture\n"
                     "  game --frames N --screenshot FILE       render N frames offscreen and save the last as a PNG\n"
                     "  game --scenario FILE...                 run scenario files\n",
                     error.c_str());
        return 1;
    }
    std::unique_ptr<GameWindow> window = GameWindow::start(std::move(view), settings, windowSettings, error, scene);
    if (!window) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    // A negative count sets no limit, so only a false from frame() ends the loop; a count of 0
    // runs no frame.
    for (long f = 0; frames < 0 || f < frames; ++f) {
        if (!window->frame()) {
            break;
        }
    }
    return 0;
}

bool renderScreenshot(eng::Engine& engine, const std::filesystem::path& file, std::string& error)
{
    // One offscreen view serves every screenshot of the process.
    static std::unique_ptr<GpuView> view;
    // Refers to *view, so it is created right after it and kept just as long.
    static std::unique_ptr<ScenePainter> painter;
    if (!view) {
        view = GpuView::offscreen(kShotWidth, kShotHeight, error);
        // The view stays null after a failure, so the next call tries again.
        if (!view) {
            return false;
        }
        painter = std::make_unique<ScenePainter>(*view);
    }
    if (!painter->paint(engine)) {
        error = "the offscreen frame cannot be drawn";
        return false;
    }
    view->context->endFrame();
    return saveFrame(*view->context, file.string(), 1.0f, error);
}

} // namespace app
