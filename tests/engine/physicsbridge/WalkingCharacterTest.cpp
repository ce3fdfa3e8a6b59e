#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/WalkingCharacter.h"
#include "engine/store/Store.h"

using namespace testing_support;
using eng::Vec3;

namespace {

class WalkingCharacterTest : public PhysicsBridgeTest {
protected:
    WalkingCharacterTest()
    {
        eng::Object& floor = make("Floor", Vec3(0, -0.5f, 0));
        floor.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
        eng::Object& walker = make("Walker", Vec3(0, 0, 0));
        walker.addComponent<eng::CharacterController>();
        walker.addComponent<eng::WalkingCharacter>();
        steps(5); // settle on the floor
    }
    eng::Object& walker() { return at("/Walker"); }
};

TEST_F(WalkingCharacterTest, WalksWhereTheJoystickKeysPointEveryPhysicsStep)
{
    eng::Store& store = engine->store();
    const Vec3 start = walker().position();
    steps(25);
    EXPECT_NEAR(glm::distance(walker().position(), start), 0.0f, 1e-3f); // keys absent: standing

    store.setFloat("JoyStickValX", 0.0f);
    store.setFloat("JoyStickValY", 1.0f);
    steps(50); // one second at 3 units per second, straight ahead (no camera: the world's +z)
    EXPECT_NEAR(walker().position().z - start.z, 3.0f, 0.1f);
    EXPECT_NEAR(walker().position().x - start.x, 0.0f, 0.01f);
    EXPECT_NEAR(walker().position().y, start.y, 0.05f);
    EXPECT_GT(glm::dot(walker().forward(), Vec3(0, 0, 1)), 0.99f);

    store.setFloat("JoyStickValX", 1.0f); // right and forward, normalised: still 3 units per second
    store.setFloat("JoyStickValY", 0.0f);
    const Vec3 before = walker().position();
    steps(50);
    EXPECT_NEAR(walker().position().x - before.x, 3.0f, 0.1f);
    EXPECT_GT(glm::dot(walker().forward(), Vec3(1, 0, 0)), 0.99f); // turned to face the way it walks

    store.setFloat("JoyStickValX", 0.0f); // what the traffic officer's trigger writes to stop the player
    const Vec3 stopped = walker().position();
    steps(25);
    EXPECT_NEAR(glm::distance(walker().position(), stopped), 0.0f, 1e-3f);
}

} // namespace
