#pragma once
#include "app/scenario/ScenarioSyntax.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
struct EngineSettings;
}

namespace scenario {

struct RunnerSettings {
    std::filesystem::path scenesDir;   // the game's scenes
    std::filesystem::path dataDir;     // empty: a new temporary folder per file
    bool verbose = false;
    // Settles an engine's settings before it starts (the game's identity).
    std::function<void(eng::EngineSettings&)> configure;
    // Installs the game on a fresh engine (types are registered once, systems per engine).
    std::function<void(eng::Engine&)> installSystems;
    // Renders the current frame to a PNG; empty when the build has no renderer.
    std::function<bool(eng::Engine&, const std::filesystem::path&, std::string&)> screenshot;
};

struct RunResult {
    int passed = 0;
    int failed = 0;
    bool scriptError = false;
    int exitStatus() const { return scriptError ? 2 : (failed > 0 ? 1 : 0); }
};

// Runs scenario files headless, each as a freshly started game; reports to `out`.
class ScenarioRunner {
public:
    ScenarioRunner(RunnerSettings settings, std::ostream& out);
    RunResult run(const std::vector<std::filesystem::path>& files);

private:
    void runFile(const std::filesystem::path& file, RunResult& result);

    RunnerSettings settings_;
    std::ostream& out_;
};

} // namespace scenario
