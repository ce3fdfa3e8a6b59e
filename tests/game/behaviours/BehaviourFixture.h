#pragma once
#include "game/behaviours/BehaviourTypes.h"
#include "game/runlevels/GameFixture.h"

#include <filesystem>
#include <string>

namespace game_testing {

// The game's engine on the scene files of tests/fixtures/game/behaviours, with the scene
// behaviours registered.
class BehaviourTest : public GameTest {
protected:
    BehaviourTest() { game::registerBehaviourTypes(); }

    void loadFile(const std::string& file)
    {
        const std::filesystem::path path =
            std::filesystem::path(GAME_SOURCE_DIR) / "tests" / "fixtures" / "game" / "behaviours" / file;
        ASSERT_TRUE(engine->loadSceneFileNow(path)) << lastLog();
    }

    // Sets a component's field by its registered name, private state included.
    static void setField(eng::Component& c, const std::string& name, const eng::Value& value)
    {
        const eng::FieldInfo* f = c.type().field(name);
        ASSERT_TRUE(f && f->set && f->set(c, value)) << name;
    }
};

// The angle in degrees between two rotations.
inline float degreesBetween(const eng::Quat& a, const eng::Quat& b)
{
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) * eng::kRadToDeg;
}

} // namespace game_testing
