#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60.0f;

BodySettings kinematicBox(const Vec3& position)
{
    BodySettings s = defaultBodySettings();
    s.shape = ColliderShape::box(Vec3(1.0f));
    s.position = position;
    s.motion = MotionType::Kinematic;
    return s;
}

// A kinematic body that stood still for many steps is moved, turned, stopped, switched and added
// beside objects Bullet holds directly: each step's velocity is the motion over that step, as
// Bullet works it out, never the one of a step before.
TEST(KinematicMotion, AStillBodysVelocityFollowsEachNewMove)
{
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, BodyId)> before;  // once, before the still steps
        bool foreign;  // a kinematic object added to the Bullet world directly
    };
    const Case cases[] = {
        {"alone", nullptr, false},
        {"made dynamic and kinematic again",
            [](PhysicsWorld& w, BodyId b) {
                w.setKinematic(b, false);
                w.setKinematic(b, true);
            },
            false},
        {"switched off and on", [](PhysicsWorld& w, BodyId b) {
             w.setEnabled(b, false);
             w.setEnabled(b, true);
         },
            false},
        {"beside an object Bullet holds directly", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const BodyId box = world.createBody(kinematicBox(Vec3(0.0f, 5.0f, 0.0f)));
        btBoxShape foreignShape(btVector3(0.5f, 0.5f, 0.5f));
        btRigidBody foreign(0.0f, nullptr, &foreignShape);
        if (c.foreign) {
            foreign.setCollisionFlags(foreign.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            world.bullet().addRigidBody(&foreign);
        }
        if (c.before) {
            c.before(world, box);
        }
        for (int i = 0; i < 30; ++i) {
            world.step(kDt);
        }
        EXPECT_NEAR(glm::length(world.velocity(box)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(world.angularVelocity(box)), 0.0f, 1e-3f);

        world.setPose(box, Vec3(0.1f, 5.0f, 0.0f), identityQuat());
        world.step(kDt);
        EXPECT_NEAR(world.velocity(box).x, 0.1f / kDt, 1e-2f);

        world.step(kDt);
        EXPECT_NEAR(world.velocity(box).x, 0.0f, 1e-4f);

        world.setPose(box, Vec3(0.1f, 5.0f, 0.0f), glm::angleAxis(0.05f, Vec3(0.0f, 1.0f, 0.0f)));
        world.step(kDt);
        EXPECT_NEAR(world.angularVelocity(box).y, 0.05f / kDt, 1e-2f);
        for (int i = 0; i < 3; ++i) {
            world.step(kDt);
            EXPECT_NEAR(world.angularVelocity(box).y, 0.0f, 1e-3f);
        }
        world.setPose(box, Vec3(0.1f, 5.2f, 0.0f), glm::angleAxis(0.05f, Vec3(0.0f, 1.0f, 0.0f)));
        world.step(kDt);
        EXPECT_NEAR(world.velocity(box).y, 0.2f / kDt, 1e-2f);
        if (c.foreign) {
            world.bullet().removeRigidBody(&foreign);
        }
    }
}

} // namespace
} // namespace eng
