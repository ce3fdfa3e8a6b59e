#pragma once
#include "engine/core/Engine.h"

#include <filesystem>
#include <memory>

namespace bench {

// An engine with the game's systems (bodies never sleep, as the peer's), its store in a
// temporary folder, on the bench's scenes folder; the folder goes with it.
class BenchEngine {
public:
    BenchEngine();
    ~BenchEngine();
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    eng::Engine& engine() { return *engine_; }
    // A scene file of `spinners` turning objects and `boxes` falling on a floor.
    std::filesystem::path writePeerScene(int spinners, int boxes) const;
    // A scene file of `objects` objects, each with a name, a position and a spinner.
    std::filesystem::path writeFlatScene(int objects) const;
    bool load(const std::filesystem::path& file) { return engine_->loadSceneFileNow(file); }

private:
    std::filesystem::path write(const std::string& text) const;

    std::filesystem::path folder_;
    std::unique_ptr<eng::Engine> engine_;
};

} // namespace bench
