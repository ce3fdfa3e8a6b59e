#include "app/web/WebGame.h"

#include "app/GameSetup.h"
#include "app/web/WebKeys.h"
#include "app/window/DrawSystem.h"
#include "app/window/SceneTrace.h"
#include "app/window/UrlOpener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <iostream>

namespace app {

namespace {

EM_JS(void, pageOpenUrl, (const char* url), { Module.gameOpenUrl(UTF8ToString(url)); });
EM_JS(void, pageQuit, (), { Module.gameQuit(); });

double pageSeconds() { return emscripten_get_now() / 1000.0; }

} // namespace

WebGameSettings defaultWebGameSettings()
{
    WebGameSettings s;
    s.scenesDir = "/game/scenes";
    s.dataDir = "/save";
    s.fixedFrameSeconds = 1.0f / 60.0f;
    return s;
}

std::unique_ptr<WebGame> WebGame::start(const WebGameSettings& settings, std::string& error)
{
    std::unique_ptr<WebGame> game(new WebGame());
    game->settings_ = settings;
    game->view_ = GpuView::open(eng::gfx::defaultContextSettings(), error);
    if (!game->view_) {
        return nullptr;
    }

    eng::EngineSettings es = eng::defaultEngineSettings();
    es.scenesDir = settings.scenesDir;
    es.dataDir = settings.dataDir;
    configure(es);
    es.threadedLoads = false; // the page has no threads: loads parse on the main thread
    game->engine_ = std::make_unique<eng::Engine>(es);
    eng::Engine& engine = *game->engine_;
    installSystems(engine);
    auto draw = std::make_unique<DrawSystem>(*game->view_);
    game->draw_ = draw.get();
    game->draw_->setOverlay(&game->overlay_);
    engine.addSystem(std::move(draw));
    engine.addSystem(std::make_unique<SceneTrace>(std::cout));
    engine.application().urlOpener = [](const std::string& url) {
        if (isOpenableUrl(url)) {
            pageOpenUrl(url.c_str());
        } else {
            std::fprintf(stderr, "game: not an http, https or market URL: %s\n", url.c_str());
        }
    };
    if (!engine.loadSceneNow(0)) {
        error = "the first scene cannot be loaded";
        return nullptr;
    }
    return game;
}

WebGame::~WebGame()
{
    // The engine's systems draw into the view, so the engine goes first.
    engine_.reset();
    view_.reset();
}

void WebGame::runFrame(double seconds, double nowSeconds)
{
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (auto* ui = engine_->findSystem<eng::UiSystem>(); ui && width > 0 && height > 0) {
        ui->setScreenSize(eng::Vec2(static_cast<float>(width), static_cast<float>(height)));
    }
    input_.beginFrame(*engine_);
    draw_->setPointer(input_.pointer());
    engine_->frame(static_cast<float>(seconds));
    if (draw_->takeDrawn()) {
        view_->context->endFrame();
    }
    if (auto* mixer = engine_->findSystem<eng::AudioSystem>()) {
        audio_.pump(*mixer);
    }
    overlay_.record(engine_->timings(), seconds);
    if (engine_->application().quitRequested && !quit_) {
        quit_ = true;
        sync_.flush(engine_->store(), nowSeconds);
        pageQuit();
        return;
    }
    sync_.afterFrame(engine_->store(), nowSeconds);
}

bool WebGame::frame(double nowMilliseconds)
{
    if (quit_) {
        return false;
    }
    const double seconds = lastMilliseconds_ == 0.0 ? settings_.fixedFrameSeconds : (nowMilliseconds - lastMilliseconds_) / 1000.0;
    lastMilliseconds_ = nowMilliseconds;
    runFrame(seconds, nowMilliseconds / 1000.0);
    return !quit_;
}

void WebGame::step(int frames)
{
    for (int i = 0; i < frames && !quit_; ++i) {
        runFrame(settings_.fixedFrameSeconds, pageSeconds());
    }
}

void WebGame::pointer(int phase, double id, eng::Vec2 at, eng::Vec2 moved)
{
    const auto pointerId = static_cast<InputFeed::PointerId>(id);
    switch (phase) {
    case 0:
        input_.pointerDown(pointerId, at, *engine_);
        break;
    case 1:
        input_.pointerMove(pointerId, at, moved, *engine_);
        break;
    case 2:
        input_.pointerUp(pointerId, at, *engine_);
        break;
    default:
        input_.pointerCancel(pointerId, *engine_);
        break;
    }
}

void WebGame::key(const std::string& code, bool down)
{
    if (code == "F3" && down) {
        overlay_.toggle();
    }
    if (code == "ShiftLeft" || code == "ShiftRight") {
        input_.shift(code == "ShiftRight", down, *engine_);
    }
    if (const auto k = keyForCode(code)) {
        input_.key(*k, down, *engine_);
    }
}

void WebGame::tilt(float x)
{
    if (auto* input = engine_->findSystem<eng::Input>()) {
        input->setAcceleration(x);
    }
}

void WebGame::setHidden(bool hidden)
{
    if (hidden) {
        input_.cancelAll(*engine_);
        sync_.flush(engine_->store(), pageSeconds());
    }
    focus_.setMinimised(hidden, *engine_);
    // The first frame back measures from here, not from before the page was hidden.
    lastMilliseconds_ = 0.0;
}

} // namespace app
