/*
 * Reads the command line, then takes one of three routes: scenario files, a window, or a bare loop
 * of frames. Component types are registered before any route is chosen, so each engine starts with
 * them known. Scenario files win over the other two routes. Exit status 2 means a usage error, 1 a
 * start scene that did not load in the bare loop, and the scenario route returns the runner's own
 * status.
 */
#include "app/GameSetup.h"
#include "app/scenario/ScenarioRunner.h"
#include "engine/core/Engine.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#ifdef GAME_HAS_WINDOW
#include "app/window/WindowApp.h"
#endif

namespace {

void usage()
{
    std::puts("usage: game                         open the game in a window\n"
              "       game --headless [--frames N]  run frames without a window\n"
              "       game --frames N --screenshot FILE   render N frames offscreen, save the last as PNG\n"
              "       game --scenario FILE... [--data-dir DIR] [--verbose]   run scenario files headless\n"
              "options: --data-dir DIR  folder of the saved progress (default: the user's data folder)\n"
              "         --scene NAME    start on that scene of the scene list (e.g. VehicleTest)");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> scenarios;
    std::filesystem::path dataDir;
    std::filesystem::path screenshot;
    std::string scene;
    bool verbose = false;
    bool headless = false;
    // A negative count means no limit.
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i onto the value, so the parsing loop does not read that value as an option.
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: %s needs %s\n", a.c_str(), what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scenario") {
            // Takes words up to the next one starting with "--": "--scenario a b --verbose" yields
            // two files and leaves --verbose for the outer loop.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                scenarios.emplace_back(argv[++i]);
            }
            if (scenarios.empty()) {
                std::fprintf(stderr, "game: --scenario needs at least one file\n");
                return 2;
            }
        } else if (a == "--data-dir") {
            dataDir = next("a folder");
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--frames") {
            frames = std::stol(next("a number"));
        } else if (a == "--screenshot") {
            screenshot = next("a file name");
        } else if (a == "--scene") {
            scene = next("a scene name");
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "game: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }

    app::registerAllTypes();

    if (!scenarios.empty()) {
        scenario::RunnerSettings settings;
        settings.scenesDir = app::scenesDir();
        settings.dataDir = dataDir;
        settings.verbose = verbose;
        settings.configure = app::configure;
        settings.installSystems = app::installSystems;
#ifdef GAME_HAS_WINDOW
        // Left unset in a build without a window, which makes the screenshot command report that
        // there is no renderer.
        settings.screenshot = app::renderScreenshot;
#endif
        scenario::ScenarioRunner runner(settings, std::cout);
        return runner.run(scenarios).exitStatus();
    }

    eng::EngineSettings es = eng::defaultEngineSettings();
    es.scenesDir = app::scenesDir();
    es.dataDir = dataDir;
    app::configure(es);

#ifdef GAME_HAS_WINDOW
    if (!headless) {
        return app::runWindow(es, frames, screenshot, scene);
    }
#else
    if (!headless) {
        std::fprintf(stderr, "game: this build has no window; run with --headless or --scenario\n");
        return 2;
    }
#endif
    eng::Engine engine(es);
    app::installSystems(engine);
    if (!app::loadStartScene(engine, scene)) {
        return 1;
    }
    // With --frames 3, f runs through 0, 1 and 2. Each frame advances a fixed 1/60 second whatever
    // the real time spent, and a quit request ends the loop after the frame that raised it.
    for (long f = 0; frames < 0 || f < frames; ++f) {
        engine.frame(1.0f / 60.0f);
        if (engine.application().quitRequested) {
            break;
        }
    }
    return 0;
}
