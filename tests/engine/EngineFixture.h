#pragma once
#include "engine/TestComponents.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/engine-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const
    {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::filesystem::path path_;
};

// An engine on the fixture scenes with its store in a temporary folder, stepped frame by frame.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        registerTestComponents();
        journal().clear();
        makeEngine(fixtureScenes());
    }

    static std::filesystem::path fixtureScenes() { return std::filesystem::path(TESTS_DIR) / "fixtures" / "scenes"; }

    void makeEngine(const std::filesystem::path& scenesDir, bool threaded = false)
    {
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

    TempDir data;
    std::unique_ptr<eng::Engine> engine;
};

} // namespace testing_support
