/*
 * Owns the running game and drives it one frame at a time. openView makes the window, start builds
 * the engine around that view, registers the drawing and capture systems and loads a scene, and
 * the caller then repeats frame until it returns false. In each frame the events reach the input
 * first, the engine updates and draws next, and the picture, the sound queue and the timings
 * follow. The engine's systems keep plain pointers into this object, so they must not outlive it.
 */
#include "app/window/GameWindow.h"

#include "app/GameSetup.h"
#include "app/window/DrawSystem.h"
#include "app/window/SceneTrace.h"
#include "app/window/UrlOpener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UiSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <SDL.h>

namespace app {

namespace {

bool traceScenes()
{
    // Unset, empty and "0" all leave the trace off; any other value turns it on.
    const char* v = std::getenv("GAME_TRACE_SCENES");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

WindowSettings defaultWindowSettings()
{
    WindowSettings s;
    s.title = "Stripe Rush";
    s.width = 1280;
    s.height = 720;
    s.minimumFrameSeconds = 1.0 / 240.0;
    return s;
}

std::unique_ptr<GpuView> GameWindow::openView(const WindowSettings& settings, std::string& error)
{
    // Touches come as finger events; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    eng::gfx::ContextSettings cs = eng::gfx::defaultContextSettings();
    cs.title = settings.title;
    cs.width = settings.width;
    cs.height = settings.height;
    cs.resizable = true;
    cs.vsync = true;
    return GpuView::open(cs, error);
}

std::unique_ptr<GameWindow> GameWindow::start(std::unique_ptr<GpuView> view, const eng::EngineSettings& engineSettings,
                                              const WindowSettings& settings, std::string& error,
                                              const std::string& scene)
{
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->settings_ = settings;
    w->view_ = std::move(view);
    w->audio_ = std::make_unique<AudioOutput>();

    w->engine_ = std::make_unique<eng::Engine>(engineSettings);
    eng::Engine& engine = *w->engine_;
    installSystems(engine);
    auto draw = std::make_unique<DrawSystem>(*w->view_);
    // The engine takes ownership of the system below; this plain pointer stays for the calls frame
    // makes, and is valid only while the engine lives.
    w->draw_ = draw.get();
    w->draw_->setOverlay(&w->overlay_);
    engine.addSystem(std::move(draw));
    // The capture callback holds this raw pointer, which is why the view has to outlive the
    // engine.
    eng::gfx::GpuContext* context = w->view_->context.get();
    engine.addSystem(std::make_unique<eng::ScreenCapture>(
        [context](const std::filesystem::path& path, float scale, std::string& why) {
            return saveFrame(*context, path.string(), scale, why);
        }));
    if (traceScenes()) {
        engine.addSystem(std::make_unique<SceneTrace>(std::cout));
    }
    engine.application().urlOpener = [](const std::string& url) {
        std::string why;
        if (!openUrl(url, why)) {
            std::fprintf(stderr, "game: %s\n", why.c_str());
        }
    };
    if (!loadStartScene(engine, scene)) {
        error = "the first scene cannot be loaded";
        return nullptr;
    }
    return w;
}

GameWindow::~GameWindow()
{
    // The engine's systems draw into the view and feed the sound, so the engine goes first.
    engine_.reset();
    audio_.reset();
    view_.reset();
}

void GameWindow::pollEvents()
{
    SDL_Window* window = view_->context->window();
    int pw = 0;
    int ph = 0;
    int ww = 0;
    int wh = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &ww, &wh);
    const eng::Vec2 pixels(static_cast<float>(pw), static_cast<float>(ph));
    input_.setSizes(pixels, eng::Vec2(static_cast<float>(ww), static_cast<float>(wh)));
    // A zero size is not passed on, so the interface keeps the last usable one.
    if (auto* ui = engine_->findSystem<eng::UiSystem>(); ui && pw > 0 && ph > 0) {
        ui->setScreenSize(pixels);
    }

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F3 && !event.key.repeat) {
            overlay_.toggle();
        }
        // Both handlers see every event, including the quit and F3 events dealt with above.
        focus_.handle(event, *engine_);
        input_.handle(event, *engine_);
    }
}

bool GameWindow::frame()
{
    pollEvents();
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The first frame has no earlier counter to subtract, so it counts as a sixtieth of a second.
    const double seconds = lastCounter_ == 0 ? 1.0 / 60.0 : static_cast<double>(now - lastCounter_) / frequency;
    lastCounter_ = now;

    input_.beginFrame(*engine_);
    // The pointer has to be set before the engine's frame, since the drawing happens inside it.
    draw_->setPointer(input_.pointer());
    engine_->frame(static_cast<float>(seconds));
    if (draw_->takeDrawn()) {
        view_->context->endFrame();
    } else {
        SDL_Delay(16); // minimised: nothing is shown, so nothing waits for the display
    }
    if (auto* mixer = engine_->findSystem<eng::AudioSystem>()) {
        audio_->pump(*mixer);
    }
    overlay_.record(engine_->timings(), seconds);

    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
    // At the cap of 1/240 s, about 4.17 ms, a frame that took 1 ms waits for 3 ms, as the cast
    // drops the fraction.
    if (spent < settings_.minimumFrameSeconds) {
        SDL_Delay(static_cast<Uint32>((settings_.minimumFrameSeconds - spent) * 1000.0));
    }
    return !quit_ && !engine_->application().quitRequested;
}

} // namespace app
