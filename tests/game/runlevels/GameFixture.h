/*
 * Gives the run level tests a real engine on small fixture scenes, with helpers to load, step and
 * inspect them. The constructor registers the types, points the engine at the scenes and an empty
 * store folder, then installs the systems; a test then calls load before it looks anything up.
 * Lookups throw when something is absent, which googletest reports as a failure of that test.
 */
#pragma once
#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "game/character/CharacterTypes.h"
#include "game/runlevels/RunLevelTypes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace game_testing {

using testing_support::TempDir;

// An engine with every system on the game's fixture scenes, its store in a temporary folder,
// stepped frame by frame.
class GameTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Googletest builds a new fixture object for each test, so every test starts with its own
    // engine and store.
    GameTest()
    {
        registerTypes();
        eng::EngineSettings s = eng::defaultEngineSettings();
        s.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "tests" / "fixtures" / "game";
        s.dataDir = data.path();
        s.echoLog = false;
        s.threadedLoads = false;
        engine = std::make_unique<eng::Engine>(s);
        eng::installEngineSystems(*engine);
    }

    // The static flag outlives the fixture objects, so the types are registered once per process
    // however many tests run.
    static void registerTypes()
    {
        static bool done = false;
        if (!done) {
            done = true;
            eng::registerEngineTypes();
            game::registerRunLevelTypes();
            game::registerCharacterTypes();
        }
    }

    // A failed ASSERT leaves this helper but not the test that called it. The test then carries on
    // and usually ends at the next lookup that throws.
    void load(const std::string& scene) { ASSERT_TRUE(engine->loadSceneNow(scene)) << lastLog(); }

    void frames(int n, float dt = kFrame)
    {
        for (int i = 0; i < n; ++i) {
            engine->frame(dt);
        }
    }

    // Throws because ASSERT macros cannot be used in a function that returns a value. The
    // reference is good until the scene is replaced.
    eng::Object& object(const std::string& path) const
    {
        eng::Object* o = engine->scene().findByPath(path);
        if (!o) {
            throw std::runtime_error("no object " + path);
        }
        return *o;
    }
    template <class T>
    T& component(const std::string& path) const
    {
        T* c = object(path).getComponent<T>();
        if (!c) {
            throw std::runtime_error("no such component on " + path);
        }
        return *c;
    }

    // A field of a component by its registered name, private state included.
    static eng::Value field(const eng::Component& c, const std::string& name)
    {
        const eng::FieldInfo* f = c.type().field(name);
        // A registered field may have no getter, so that is checked as well before the call.
        if (!f || !f->get) {
            throw std::runtime_error("no field " + name);
        }
        return f->get(c);
    }
    static double number(const eng::Component& c, const std::string& name)
    {
        double d = 0.0;
        if (!eng::valueToDouble(field(c, name), d)) {
            throw std::runtime_error("field " + name + " is not a number");
        }
        return d;
    }

    eng::Store& store() const { return engine->store(); }
    eng::Input& input() const { return engine->system<eng::Input>(); }

    // Counts whole lines that match exactly, whereas logContains accepts a part of a line. Use
    // this one to prove that something happened once.
    size_t logCount(const std::string& line) const
    {
        const auto& lines = engine->log().lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool logContains(const std::string& text) const
    {
        for (const std::string& line : engine->log().lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string lastLog() const { return engine->log().lines().empty() ? "" : engine->log().lines().back(); }

    // Declared before the engine because the constructor needs its path. Members are destroyed in
    // reverse order, so the engine is gone before its data folder object.
    TempDir data;
    std::unique_ptr<eng::Engine> engine;
};

} // namespace game_testing
