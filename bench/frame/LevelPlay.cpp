/*
 * Runs the level scenarios one after another, each with a fresh runner, and reports either speed
 * or hashes for comparing two builds or runs. Small engine systems added after the game's own
 * collect the results at the end of each frame, writing through references into playLevels'
 * locals. The scenario's output is held back in a string, which is hashed in digest mode and shown
 * if the scenario fails.
 */
#include "bench/frame/LevelPlay.h"

#include "app/GameSetup.h"
#include "app/scenario/ScenarioRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Hash.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Folds the bits of every object's world pose and active flag into a hash, every frame.
class PoseDigest : public eng::EngineSystem {
public:
    explicit PoseDigest(std::uint64_t& hash) : hash_(hash) {}
    void endFrame(eng::Engine& engine) override
    {
        for (const eng::Object* root : engine.scene().roots()) {
            add(*root);
        }
    }

private:
    // Goes parent first, then children in order, and each hash continues from the last, so a
    // changed order of objects changes the digest too. The bits are hashed, not the values: even
    // 0.0 and -0.0 differ.
    void add(const eng::Object& object)
    {
        const eng::Vec3 p = object.position();
        const eng::Quat q = object.rotation();
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        hash_ = eng::hashBytes(hash_, values, sizeof values);
        const bool active = object.activeInHierarchy();
        hash_ = eng::hashBytes(hash_, &active, sizeof active);
        for (const eng::Object* child : object.children()) {
            add(*child);
        }
    }

    std::uint64_t& hash_;
};

std::uint64_t textHash(const std::string& text) { return eng::hashBytes(eng::kHashSeed, text.data(), text.size()); }

} // namespace

int playLevels(bool digest, const std::string& only)
{
    app::registerAllTypes();
    const std::filesystem::path folder = std::filesystem::path(GAME_SOURCE_DIR) / "tests" / "scenarios";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string finish = "_finish.scn";
        // The length test comes before the subtraction, which would wrap round for a name shorter
        // than the ending.
        if (name.rfind("level", 0) == 0 && name.size() > finish.size()
            && name.compare(name.size() - finish.size(), finish.size(), finish) == 0) {
            // A plain substring match: "level1" picks level10 as well.
            if (only.empty() || name.find(only) != std::string::npos) {
                files.push_back(entry.path());
            }
        }
    }
    // A directory is listed in no set order. This sorts as text, so level10 comes before level2.
    std::sort(files.begin(), files.end());
    // Negative until a level has been timed, so the first ratio is taken as it is.
    double slowest = -1.0;
    for (const std::filesystem::path& file : files) {
        double played = 0.0;
        std::uint64_t poses = eng::kHashSeed;
        scenario::RunnerSettings settings;
        settings.scenesDir = app::scenesDir();
        settings.configure = [](eng::EngineSettings& s) {
            app::configure(s);
            s.echoLog = false;
        };
        std::uint64_t logHash = 0;
        // The captured locals belong to this round of the loop and are declared before the runner,
        // so they outlive it.
        settings.installSystems = [&played, &poses, &logHash, digest](eng::Engine& engine) {
            app::installSystems(engine);
            engine.addSystem(std::make_unique<PlayedTime>(played));
            if (digest) {
                engine.addSystem(std::make_unique<PoseDigest>(poses));
                // The old hash is mixed into each new one, so the order of the lines counts as
                // well as their text.
                engine.log().setListener([&logHash](const std::string& line) { logHash ^= textHash(line) + logHash * 31; });
            }
        };
        std::ostringstream out;
        scenario::ScenarioRunner runner(settings, out);
        const auto t0 = std::chrono::steady_clock::now();
        const scenario::RunResult result = runner.run({file});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The first failure ends the whole run, and the remaining levels are not played.
        if (result.exitStatus() != 0) {
            std::fprintf(stderr, "%s failed:\n%s", file.filename().c_str(), out.str().c_str());
            return 1;
        }
        if (digest) {
            std::printf("%s: poses %016llx log %016llx output %016llx\n", file.stem().c_str(),
                        static_cast<unsigned long long>(poses), static_cast<unsigned long long>(logHash),
                        static_cast<unsigned long long>(textHash(out.str())));
            continue;
        }
        // 120 s played in 400 ms of wall time gives 300. The wall time covers the whole run call,
        // not the frames alone.
        const double ratio = played / wall;
        std::printf("%s: %.1f s played in %.1f ms = %.0f times real time\n", file.stem().c_str(), played,
                    wall * 1000.0, ratio);
        slowest = slowest < 0.0 ? ratio : std::min(slowest, ratio);
    }
    if (!digest) {
        std::printf("slowest level = %.0f times real time\n", slowest);
    }
    return 0;
}

} // namespace bench
