#pragma once
#include "engine/EngineTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "game/behaviours/BehaviourTypes.h"
#include "game/menus/GameSettings.h"
#include "game/menus/MenuTypes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace menus_test {

using testing_support::TempDir;

inline std::filesystem::path gameScenes() { return std::filesystem::path(GAME_SOURCE_DIR) / "scenes"; }

// An engine with the engine's systems on a scenes folder (the game's own by default), its store in a
// temporary folder, stepped frame by frame.
class MenuTest : public ::testing::Test {
protected:
    MenuTest()
    {
        static const bool registered = [] {
            eng::registerEngineTypes();
            game::registerMenuTypes();
            game::registerBehaviourTypes();
            return true;
        }();
        (void)registered;
        makeEngine(gameScenes());
    }

    // A new engine with an empty store.
    void makeEngine(const std::filesystem::path& scenesDir)
    {
        engine.reset();
        data = std::make_unique<TempDir>();
        eng::EngineSettings s = eng::defaultEngineSettings();
        s.scenesDir = scenesDir;
        s.dataDir = data->path();
        s.echoLog = false;
        s.threadedLoads = false;
        game::GameSettings::configure(s);
        engine = std::make_unique<eng::Engine>(s);
        eng::installEngineSystems(*engine);
    }

    // Loads a scene now and runs its first frame.
    void open(const std::string& scene)
    {
        ASSERT_TRUE(engine->loadSceneNow(scene)) << lastLogLine();
        frames(1);
    }

    void frames(int n, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i) {
            engine->frame(dt);
        }
    }

    // Runs frames until the scene named `scene` is loaded; false after `limit` frames.
    bool runUntilScene(const std::string& scene, int limit = 120)
    {
        for (int i = 0; i < limit; ++i) {
            if (engine->sceneName() == scene) {
                return true;
            }
            frames(1);
        }
        return engine->sceneName() == scene;
    }

    eng::Object& object(const std::string& path) const
    {
        eng::Object* o = engine->scene().findByPath(path);
        if (!o) {
            throw std::runtime_error("no object at " + path + " in " + engine->sceneName());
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

    bool active(const std::string& path) const { return object(path).activeSelf(); }

    // Presses the button at `path` the way a tap does.
    void click(const std::string& path) const { component<eng::Button>(path).click(); }

    // How often the scene's click sound has started.
    int clicks() const { return component<eng::AudioSource>("/buttonclick").playCount(); }

    void pressKey(eng::Key key)
    {
        eng::Input& input = engine->system<eng::Input>();
        input.setKey(key, true);
        frames(1);
        input.setKey(key, false);
        frames(1);
    }

    eng::Store& store() const { return engine->store(); }

    bool logHas(const std::string& part) const
    {
        for (const std::string& line : engine->log().lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string lastLogLine() const { return engine->log().lines().empty() ? std::string() : engine->log().lines().back(); }

    std::unique_ptr<TempDir> data;
    std::unique_ptr<eng::Engine> engine;
};

} // namespace menus_test
