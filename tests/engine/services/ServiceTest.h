/*
 * Base fixture for the service tests: it loads a scene from text, then gives the tests its objects
 * and components by path and the engine's log by line. Paths resolve against the scene loaded
 * last.
 */
#pragma once
#include "engine/EngineFixture.h"
#include "engine/ui/ServiceTypes.h"

#include <string>

namespace testing_support {

// An engine with the service types registered and the service systems installed. Scenes are
// written inline as JSON text.
class ServiceTest : public EngineTest {
protected:
    static void SetUpTestSuite() { eng::registerServiceTypes(); }

    ServiceTest() { eng::installServiceSystems(*engine); }

    bool loadJson(const std::string& json)
    {
        scenes.write("scene.json", json);
        // The file name is reused, so a second load in one test replaces the text of the first.
        return engine->loadSceneFileNow(scenes.path() / "scene.json");
    }

    eng::Object& at(const std::string& path)
    {
        eng::Object* o = engine->scene().findByPath(path);
        if (!o) {
            // Throwing lets callers use the reference unchecked: a wrong path fails the test with
            // its name.
            throw std::runtime_error("no object at " + path);
        }
        return *o;
    }

    template <class T>
    T& component(const std::string& path)
    {
        T* c = at(path).getComponent<T>();
        if (!c) {
            throw std::runtime_error("no such component at " + path);
        }
        return *c;
    }

    size_t logCount(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& line : engine->log().lines()) {
            // Adds 1 per matching line, even if the text occurs twice in it.
            n += line.find(part) != std::string::npos;
        }
        return n;
    }

    TempDir scenes;
};

} // namespace testing_support
