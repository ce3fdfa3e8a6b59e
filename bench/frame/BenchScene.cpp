/*
 * Gives each frame bench an engine of its own in a temporary folder and writes the JSON scenes it
 * loads. Both scene writers end in write(), which uses one file name, so a second scene replaces
 * the first on disk.
 */
#include "bench/frame/BenchScene.h"

#include "app/GameSetup.h"
#include "bench/frame/BenchSpinner.h"
#include "engine/physics/Physics.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// Throws if the folder can't be made, so a BenchEngine never exists without one.
std::filesystem::path makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "frame-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

} // namespace

// folder_ is declared before engine_ and so is ready when the settings need it.
BenchEngine::BenchEngine() : folder_(makeTempDir())
{
    registerBenchTypes();
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "bench" / "scenes";
    settings.dataDir = folder_ / "data";
    settings.echoLog = true;
    engine_ = std::make_unique<eng::Engine>(settings);
    eng::PhysicsSettings physics = eng::defaultPhysicsSettings();
    physics.allowSleep = false;
    engine_->addSystem(std::make_unique<eng::Physics>(physics));
    app::installSystems(*engine_);
}

BenchEngine::~BenchEngine()
{
    // The engine's data lies in folder_, so the engine goes first.
    engine_.reset();
    std::filesystem::remove_all(folder_);
}

std::filesystem::path BenchEngine::writePeerScene(int spinners, int boxes) const
{
    // The floor is always the first entry, so each later one can begin with a comma.
    std::string text = "{\"name\": \"Peer\", \"objects\": [\n{\"template\": \"Floor\"}";
    for (int i = 0; i < spinners; ++i) {
        text += ",\n{\"template\": \"Spinner\"}";
    }
    // The peer's grid: eight a row, rows 1.2 m apart upwards, three deep.
    for (int i = 0; i < boxes; ++i) {
        // Box 29 is sixth in row 3: x = 7.5 - 6 = 1.5, y = 2 + 3.6 = 5.6, z = 0.
        const float x = static_cast<float>(i % 8) * 1.5f - 6.0f;
        const float y = 2.0f + static_cast<float>(i / 8) * 1.2f;
        const float z = static_cast<float>((i / 8) % 3) * 1.5f;
        text += ",\n{\"template\": \"FallingBox\", \"position\": [" + std::to_string(x) + ", " + std::to_string(y) +
                ", " + std::to_string(z) + "]}";
    }
    text += "\n]}\n";
    return write(text);
}

std::filesystem::path BenchEngine::writeFlatScene(int objects) const
{
    std::string text = "{\"name\": \"Flat\", \"objects\": [";
    for (int i = 0; i < objects; ++i) {
        // Rows of a hundred: object 250 stands at x = 50, z = 2.
        text += std::string(i ? "," : "") + "\n{\"name\": \"Object" + std::to_string(i) + "\", \"position\": [" +
                std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
                "], \"components\": [{\"type\": \"BenchSpinner\", \"degreesPerSecond\": 30}]}";
    }
    text += "\n]}\n";
    return write(text);
}

std::filesystem::path BenchEngine::write(const std::string& text) const
{
    const std::filesystem::path file = folder_ / "Bench.json";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << text;
    return file;
}

} // namespace bench
