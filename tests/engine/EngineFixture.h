/*
 * Gives each test a fresh engine and store folder, with helpers to step frames and search the log.
 */
#pragma once
#include "engine/TestComponents.h"
#include "engine/core/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// An engine on the fixture scenes with its store in a temporary folder, stepped frame by frame.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        registerTestComponents();
        // The journal is reached through a function and outlives a single test, so entries of the
        // previous one are dropped before the engine is built.
        journal().clear();
        makeEngine(fixtureScenes());
    }

    static std::filesystem::path fixtureScenes() { return std::filesystem::path(TESTS_DIR) / "fixtures" / "scenes"; }

    void makeEngine(const std::filesystem::path& scenesDir, bool threaded = false)
    {
        // The old engine goes before the new one is made. A second call keeps the data folder,
        // like restarting the game on its saves.
        engine.reset();
        eng::EngineSettings s = eng::defaultEngineSettings();
        s.scenesDir = scenesDir;
        s.dataDir = data.path();
        s.echoLog = false;
        s.threadedLoads = threaded;
        engine = std::make_unique<eng::Engine>(s);
    }

    void frames(int n, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i) {
            engine->frame(dt);
        }
    }

    bool logHas(const std::string& part) const
    {
        for (const std::string& line : engine->log().lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Declared before the engine, so it is destroyed after it.
    TempDir data;
    std::unique_ptr<eng::Engine> engine;
};

} // namespace testing_support
