// The frame time of every level, drawn offscreen at 1280x720 as the window draws it: the cat runs
// down the course with the stick forward and sprint held, the cars of the driving and stunt levels
// drive with the throttle held, the player of a mission level gets out of the car and walks, and
// each frame is timed from the engine's frame to the finished picture (software GL finishes the
// drawing at glFinish).
//
//   build/release/bin/level_bench [--frames N] [--no-shadows] [--samples N] [--shadow-map N] [--pictures DIR]
//                              [--level N]
// --level runs that level alone. With --pictures it saves each level's last frame as DIR/LevelN.png.
// Besides the wall-clock figures it gives the processor time a frame takes, which a loaded machine
// changes less.
#include "app/GameSetup.h"
#include "app/window/DrawSystem.h"
#include "app/window/GpuView.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Gl.h"
#include "engine/render/GlInfo.h"
#include "engine/render/Image.h"
#include "engine/render/ShadowSettings.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/ObjectiveDialogScript1.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <time.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Frames that are run and drawn like the others but left out of the figures.
constexpr int kWarmUp = 30;
constexpr int kLevels = 15;
// Levels 1 to 5 are run on foot, 6 to 10 are driven, and 11 to 15 are missions.
constexpr int kFirstDriveLevel = 6;
constexpr int kFirstMissionLevel = 11;

// Counts every thread of the process, so over a frame it can grow by more than the wall clock
// does.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sums over the timed frames, with times in milliseconds; main divides them by the number of
// frames.
struct Figures {
    double update = 0.0;
    double physics = 0.0;
    double draw = 0.0;    // the engine's drawing step: the draw list and the GL calls
    double finish = 0.0;  // until the picture is done
    double frame = 0.0;   // all of it
    double cpu = 0.0;     // processor time of all the process's threads (the GL driver's too)
    int drawCalls = 0;
    int culled = 0;
};

// Plays one level in a fresh engine and adds its timed frames to out, which the caller passes in
// zeroed. The view is shared by all levels and outlives each engine. Returns false if the scene
// does not load; a picture that can't be written is reported but does not fail the level.
bool runLevel(app::GpuView& view, int level, int frames, const std::string& pictures, Figures& out)
{
    char pattern[] = "/tmp/level-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = app::scenesDir();
    settings.dataDir = dir;
    settings.echoLog = false;
    settings.threadedLoads = false;
    app::configure(settings);
    bool ok = false;
    {
        // The engine lives in this inner block so that it is destroyed before its data folder is
        // removed below.
        eng::Engine engine(settings);
        app::installSystems(engine);
        auto draw = std::make_unique<app::DrawSystem>(view);
        // Taken before the move: the system stays at the same address once the engine owns it, and
        // the loop below still needs it.
        app::DrawSystem& drawing = *draw;
        engine.addSystem(std::move(draw));
        engine.system<eng::UiSystem>().setScreenSize(eng::Vec2(kWidth, kHeight));
        // Stored before the scene loads, so that code reading the keys during the load finds this
        // level's values.
        engine.store().setInt("SelectedBus", 1);
        engine.store().setInt("CurrentLevel", level);
        const std::string name = "Level" + std::to_string(level);
        if (engine.loadSceneNow(name)) {
            engine.frame(1.0f / 60.0f);
            const bool mission = level >= kFirstMissionLevel;
            const bool drive = level >= kFirstDriveLevel && !mission;
            // Levels close their opening dialog in one of two ways, by its script or by its
            // button; with neither, the run simply goes on.
            if (auto* objective = engine.findFirst<game::ObjectiveDialogScript1>()) {
                objective->OkButtonClicked();
            } else if (eng::Object* button = engine.scene().findByPath("/Canvas/ObjectiveDialog/OkButton")) {
                button->getComponent<eng::Button>()->click();
            }
            if (mission) {
                // The click on the dialog gets a frame of its own before the car is left.
                engine.frame(1.0f / 60.0f);
                if (auto* exit = engine.findFirst<game::ExitCarScript>()) {
                    exit->ExitCarClicked();
                }
            }
            auto& input = engine.system<eng::Input>();
            // The inputs are set once here and hold for the whole loop. Sprint is pressed only in
            // the levels on foot; a mission's player walks.
            if (drive) {
                input.setDeviceAxis("Vertical", 1.0f);
            } else {
                input.setTouchAxis("Vertical", 1.0f);
                input.setTouchButton("Sprint", !mission);
            }
            using Clock = std::chrono::steady_clock;
            // With 300 frames asked for, the loop runs 330 times and the first 30 are not added.
            for (int f = 0; f < kWarmUp + frames; ++f) {
                const auto start = Clock::now();
                const double cpuStart = cpuMilliseconds();
                engine.frame(1.0f / 60.0f);
                const auto drawn = Clock::now();
                if (drawing.takeDrawn()) {
                    view.context->endFrame();
                }
                // Waits until GL has carried out everything queued; without it, leftover drawing
                // would be charged to the next frame.
                glFinish();
                const auto done = Clock::now();
                const double cpuDone = cpuMilliseconds();
                // Skipped only after the frame has been finished, so the warm-up does the same
                // work as the timed frames.
                if (f < kWarmUp) {
                    continue;
                }
                const eng::FrameTimings& t = engine.timings();
                out.update += t.update;
                out.physics += t.physics;
                out.draw += t.draw;
                // Starts when the engine's frame returns, so it also holds the endFrame call; the
                // frame time below runs from before the engine's frame.
                out.finish += std::chrono::duration<double, std::milli>(done - drawn).count();
                out.frame += std::chrono::duration<double, std::milli>(done - start).count();
                out.cpu += cpuDone - cpuStart;
                out.drawCalls += view.renderer->stats().drawCalls;
                out.culled += view.renderer->stats().culledMeshes;
            }
            ok = true;
            if (!pictures.empty()) {
                // Read after the loop, so the picture shows the last timed frame.
                const eng::gfx::Image image = view.context->readPixels();
                const std::string file = pictures + "/" + name + ".png";
                if (!eng::gfx::savePng(file, image.rgba, image.width, image.height)) {
                    std::fprintf(stderr, "level_bench: cannot write %s\n", file.c_str());
                }
            }
        } else {
            std::fprintf(stderr, "level_bench: %s does not load\n", name.c_str());
        }
    }
    std::filesystem::remove_all(dir);
    return ok;
}

} // namespace

// Opens a single offscreen context and renderer, then runs the chosen levels through them one by
// one. Returns 2 for a bad command line and 1 if GL can't be opened or a level does not load.
int main(int argc, char** argv)
{
    int frames = 300;
    bool shadows = true;
    int shadowMap = eng::gfx::defaultShadowSettings().shadowMapSize;
    int samples = eng::gfx::defaultContextSettings().softwareSamples;
    std::string pictures;
    // Zero means every level.
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value fails this test and falls through to the usage text.
        // Counts below 1, or text that atoi reads as 0, become 1.
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-shadows") == 0) {
            shadows = false;
        } else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
            samples = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--shadow-map") == 0 && i + 1 < argc) {
            shadowMap = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            pictures = argv[++i];
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            // Clamped into range: 0 gives level 1 and 99 gives level 15.
            only = std::clamp(std::atoi(argv[++i]), 1, kLevels);
        } else {
            std::fprintf(stderr, "usage: level_bench [--frames N] [--no-shadows] [--samples N] [--shadow-map N] [--pictures DIR] [--level N]\n");
            return 2;
        }
    }
    app::registerAllTypes();
    std::string error;
    eng::gfx::ContextSettings cs = eng::gfx::defaultContextSettings();
    cs.mode = eng::gfx::ContextMode::Offscreen;
    cs.width = kWidth;
    cs.height = kHeight;
    // The one count goes into both fields, so the header printed below names the number given to
    // either.
    cs.samples = samples;
    cs.softwareSamples = samples;
    app::GpuView view;
    view.context = eng::gfx::GpuContext::open(cs, error);
    if (view.context) {
        eng::gfx::RendererSettings rs = eng::gfx::defaultRendererSettings();
        // A size of zero stands for no shadows, in the settings and in the printed header alike.
        rs.shadows.shadowMapSize = shadows ? shadowMap : 0;
        view.renderer = eng::gfx::Renderer::create(rs, error);
    }
    // One test covers both failures: without a context the renderer is never created, and error
    // holds the message of whichever step failed.
    if (!view.renderer) {
        std::fprintf(stderr, "level_bench: no offscreen GL: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s, %dx%d, %d samples, %d frames per level, shadow map %d\n", eng::gfx::glRendererString().c_str(), kWidth,
                kHeight, samples, frames, shadows ? shadowMap : 0);
    std::printf("%-7s %9s %9s %9s %9s %9s %7s %9s %6s %7s\n", "level", "update", "physics", "draw", "finish", "frame",
                "fps", "cpu", "draws", "culled");
    const int first = only > 0 ? only : 1;
    const int last = only > 0 ? only : kLevels;
    for (int level = first; level <= last; ++level) {
        Figures f;
        // A level that does not load ends the run; the rows already printed stand.
        if (!runLevel(view, level, frames, pictures, f)) {
            return 1;
        }
        // A double, so that the integer draw and cull counts are not cut to whole numbers. The fps
        // come from the total: 300 frames in 2400 ms are 8 ms each, or 125 fps.
        const double n = frames;
        std::printf("Level%-2d %6.2f ms %6.2f ms %6.2f ms %6.2f ms %6.2f ms %7.1f %6.2f ms %6.0f %7.0f\n", level,
                    f.update / n, f.physics / n, f.draw / n, f.finish / n, f.frame / n, 1000.0 * n / f.frame, f.cpu / n,
                    f.drawCalls / n, f.culled / n);
    }
    return 0;
}
