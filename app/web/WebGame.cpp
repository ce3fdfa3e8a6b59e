/*
 * Runs the game inside a web page: start opens the view, builds the engine with its systems and
 * loads the first scene, and runFrame then takes one frame through input, engine, drawing, sound
 * and saving. frame drives it from the page's clock and step with a fixed time step. Pointer, key,
 * tilt and visibility calls arrive between frames and pass their input on to the engine. Once
 * quit_ is set, neither frame nor step runs another frame.
 */
#include "app/web/WebGame.h"

#include "app/GameSetup.h"
#include "app/web/WebKeys.h"
#include "app/window/DrawSystem.h"
#include "app/window/SceneTrace.h"
#include "app/window/UrlOpener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/ShareSheet.h"
#include "engine/ui/UiSystem.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <iostream>

namespace app {

namespace {

// False when the page cannot open the link (a market link on a desktop browser).
EM_JS(int, pageOpenUrl, (const char* url), { return Module.gameOpenUrl(UTF8ToString(url)) ? 1 : 0; });
// 1: handed to the page's share sheet, 2: copied to the clipboard, 0: the page has neither.
EM_JS(int, pageShare, (const char* subject, const char* text),
      { return Module.gameShare(UTF8ToString(subject), UTF8ToString(text)); });
EM_JS(void, pageQuit, (), { Module.gameQuit(); });

// Gives the time to step and setHidden, which get no timestamp from the page; frame uses the one
// it is passed.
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

// The view must exist before the engine's systems, since DrawSystem is built on it. On either
// failure the half-built game is destroyed on return, and error is left to the call that failed.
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
    // Set after configure, so that configure cannot turn it back on.
    es.threadedLoads = false; // the page has no threads: loads parse on the main thread
    game->engine_ = std::make_unique<eng::Engine>(es);
    eng::Engine& engine = *game->engine_;
    installSystems(engine);
    auto draw = std::make_unique<DrawSystem>(*game->view_);
    // The engine takes ownership below, so this plain pointer is valid only as long as engine_
    // lives.
    game->draw_ = draw.get();
    game->draw_->setOverlay(&game->overlay_);
    game->draw_->setNotice(&game->notice_);
    engine.addSystem(std::move(draw));
    engine.addSystem(std::make_unique<SceneTrace>(std::cout));
    // The callbacks below keep this pointer. Returning the unique_ptr moves ownership but not the
    // object, so the address stays good, and the game owns the engine that holds them.
    WebGame* self = game.get();
    engine.addSystem(std::make_unique<eng::ShareSheet>(
        [self](const std::string& subject, const std::string& text, std::string& why) {
            const int how = pageShare(subject.c_str(), text.c_str());
            if (how == 0) {
                why = "this page has neither a share sheet nor a clipboard (an https page has both)";
                return false;
            }
            if (how == 2) {
                self->overlay_.showNotice("Copied to the clipboard: " + subject);
            }
            return true;
        }));
    engine.application().urlOpener = [self](const std::string& url) {
        // A link of a kind that is not allowed never reaches the page. It is shown in the notice,
        // as is one the page fails to open.
        if (!isOpenableUrl(url)) {
            std::fprintf(stderr, "game: not an http, https or market URL: %s\n", url.c_str());
            self->notice_.show(url);
        } else if (!pageOpenUrl(url.c_str())) {
            self->notice_.show(url);
        }
    };
    // Loaded last, so the scene starts with the systems and the link opener already in place.
    if (!loadFirstScene(engine, {}, error)) {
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
    // A canvas with no area leaves the UI at its previous screen size.
    if (auto* ui = engine_->findSystem<eng::UiSystem>(); ui && width > 0 && height > 0) {
        ui->setScreenSize(eng::Vec2(static_cast<float>(width), static_cast<float>(height)));
    }
    // Input is brought up to date before the engine's frame, so that frame sees it and the drawn
    // pointer matches.
    input_.beginFrame(*engine_);
    draw_->setPointer(input_.pointer());
    engine_->frame(static_cast<float>(seconds));
    // The context's frame is ended only when something was drawn.
    if (draw_->takeDrawn()) {
        view_->context->endFrame();
    }
    if (auto* mixer = engine_->findSystem<eng::AudioSystem>()) {
        audio_.pump(*mixer);
    }
    overlay_.record(engine_->timings(), seconds);
    notice_.advance(seconds);
    // The progress is flushed before the page is told to quit, without waiting for the copy
    // interval, since no later frame would do it. The quit_ test keeps this to a single time.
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
    // A stored time of 0 means there is no earlier frame to measure from, so the fixed step is
    // used. After that, calls at 1000 and 1016 ms give 0.016 s.
    const double seconds = lastMilliseconds_ == 0.0 ? settings_.fixedFrameSeconds : (nowMilliseconds - lastMilliseconds_) / 1000.0;
    lastMilliseconds_ = nowMilliseconds;
    runFrame(seconds, nowMilliseconds / 1000.0);
    // Read again after the frame, so the very frame in which the player quits returns false.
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
    // Any phase other than 0, 1 or 2 counts as a cancel, not just 3.
    default:
        input_.pointerCancel(pointerId, *engine_);
        break;
    }
}

void WebGame::key(const std::string& code, bool down)
{
    // There is no return here: F3 is also in the key table, so it goes on to the game as well.
    if (code == "F3" && down) {
        overlay_.toggle();
    }
    // Both shift keys are reported here with their side. ShiftLeft is then sent again as an
    // ordinary key, because keyForCode knows it and not ShiftRight.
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
        // Browsers hold back animation frames for a hidden page, so a write still waiting out the
        // interval in afterFrame is copied now.
        sync_.flush(engine_->store(), pageSeconds());
    }
    focus_.setMinimised(hidden, *engine_);
    // The first frame back measures from here, not from before the page was hidden.
    lastMilliseconds_ = 0.0;
}

} // namespace app
