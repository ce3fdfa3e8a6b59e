#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// More resting contacts than the world's pools hold: the ones past them come from the heap and
// hold their boxes up the same way.
TEST(PhysicsContactPools, BoxesPastThePoolsRestOnTheGroundLikeTheFirst)
{
    constexpr int boxes = 200;
    PhysicsWorld world;
    BodySettings ground = defaultBodySettings();
    ground.shape = ColliderShape::box(Vec3(200.0f, 1.0f, 200.0f));
    ground.position = Vec3(0.0f, -0.5f, 0.0f);
    world.createBody(ground);
    std::vector<BodyId> bodies;
    for (int i = 0; i < boxes; ++i) {
        BodySettings s = defaultBodySettings();
        s.shape = ColliderShape::box(Vec3(1.0f));
        s.motion = MotionType::Dynamic;
        s.position = Vec3(-80.0f + 4.0f * static_cast<float>(i % 40), 0.6f, -80.0f + 4.0f * static_cast<float>(i / 40));
        bodies.push_back(world.createBody(s));
    }
    for (int step = 0; step < 60; ++step) {
        world.step(1.0f / 60.0f);
    }
    for (int i = 0; i < boxes; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_NEAR(world.position(bodies[static_cast<size_t>(i)]).y, 0.5f, 0.02f);
    }
}

} // namespace
} // namespace eng
