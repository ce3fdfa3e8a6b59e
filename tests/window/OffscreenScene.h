#pragma once
// What the window tests share to run the game's scenes offscreen at 1280x720: a fresh data folder
// under the build folder's artifacts, an engine on the game's scenes with the window's systems, and
// the drawn frame read back and kept as a PNG.
#include "app/GameSetup.h"
#include "app/window/GpuView.h"
#include "app/window/ScenePainter.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

constexpr int kSceneWidth = 1280;
constexpr int kSceneHeight = 720;

// An empty folder `prefix` + the running test's name under the artifacts.
inline std::filesystem::path freshDataDir(const std::string& prefix)
{
    const std::filesystem::path dir = std::filesystem::path(WINDOW_ARTIFACTS_DIR) /
                                      (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The game's engine on its scenes, keeping progress in `dataDir`, its interface sized to the frame.
inline std::unique_ptr<eng::Engine> sceneEngine(const std::filesystem::path& dataDir, bool threadedLoads = true)
{
    app::registerAllTypes();
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = app::scenesDir();
    settings.dataDir = dataDir;
    settings.echoLog = false;
    settings.threadedLoads = threadedLoads;
    auto engine = std::make_unique<eng::Engine>(settings);
    app::installSystems(*engine);
    engine->system<eng::UiSystem>().setScreenSize(eng::Vec2(kSceneWidth, kSceneHeight));
    return engine;
}

// Draws the engine's scene into the view, reads it back and keeps it as `file` under the artifacts.
inline eng::gfx::Image picture(app::GpuView& view, app::ScenePainter& painter, eng::Engine& engine,
                               const std::string& file, const eng::PointerState& pointer = {})
{
    EXPECT_TRUE(painter.paint(engine, pointer));
    view.context->endFrame();
    eng::gfx::Image image = view.context->readPixels();
    std::filesystem::create_directories(WINDOW_ARTIFACTS_DIR);
    eng::gfx::savePng((std::filesystem::path(WINDOW_ARTIFACTS_DIR) / file).string(), image.rgba, image.width,
                      image.height);
    return image;
}

} // namespace testing_support
