#include "bench/frame/LevelPlay.h"

#include "app/GameSetup.h"
#include "app/scenario/ScenarioRunner.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

namespace bench {

namespace {

// Adds up the real time the engine's frames were given: the game time a scenario plays.
class PlayedTime : public eng::EngineSystem {
public:
    explicit PlayedTime(double& seconds) : seconds_(seconds) {}
    void endFrame(eng::Engine& engine) override { seconds_ += engine.clock().unscaledDeltaTime; }

private:
    double& seconds_;
};

} // namespace

int playLevels()
{
    app::registerAllTypes();
    const std::filesystem::path folder = std::filesystem::path(GAME_SOURCE_DIR) / "tests" / "scenarios";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string finish = "_finish.scn";
        if (name.rfind("level", 0) == 0 && name.size() > finish.size()
            && name.compare(name.size() - finish.size(), finish.size(), finish) == 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    double slowest = -1.0;
    for (const std::filesystem::path& file : files) {
        double played = 0.0;
        scenario::RunnerSettings settings;
        settings.scenesDir = app::scenesDir();
        settings.configure = [](eng::EngineSettings& s) {
            app::configure(s);
            s.echoLog = false;
        };
        settings.installSystems = [&played](eng::Engine& engine) {
            app::installSystems(engine);
            engine.addSystem(std::make_unique<PlayedTime>(played));
        };
        std::ostringstream out;
        scenario::ScenarioRunner runner(settings, out);
        const auto t0 = std::chrono::steady_clock::now();
        const scenario::RunResult result = runner.run({file});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (result.exitStatus() != 0) {
            std::fprintf(stderr, "%s failed:\n%s", file.filename().c_str(), out.str().c_str());
            return 1;
        }
        const double ratio = played / wall;
        std::printf("%s: %.1f s played in %.1f ms = %.0f times real time\n", file.stem().c_str(), played,
                    wall * 1000.0, ratio);
        slowest = slowest < 0.0 ? ratio : std::min(slowest, ratio);
    }
    std::printf("slowest level = %.0f times real time\n", slowest);
    return 0;
}

} // namespace bench
