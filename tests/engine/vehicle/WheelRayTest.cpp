/*
 * Checks that a raycaster kept for many steps and used inside the physics step reports the same
 * hits as a new one used between steps. An action registered with the world casts the rays set for
 * the step and keeps the results; afterwards the test casts the same rays again and compares body,
 * point, normal and fraction. The rays have to be set before each world step, because that call
 * runs the action.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleRaycaster.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// Given both to the raycasters and to a box on the course, so that the rays meet a body of their
// own family on the way.
constexpr uint32_t kCarFamily = 7;

struct Ray {
    btVector3 from;
    btVector3 to;
};

struct Result {
    const void* body = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float fraction = 0.0f;
};

Result cast(btVehicleRaycaster& caster, const Ray& ray)
{
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    Result r;
    r.body = caster.castRay(ray.from, ray.to, hit);
    // Bullet leaves the point and normal unset on a miss, so they are copied after a hit alone and
    // a miss keeps the zeros.
    if (r.body) {
        r.point = hit.m_hitPointInWorld;
        r.normal = hit.m_hitNormalInWorld;
        r.fraction = hit.m_distFraction;
    }
    return r;
}

// Casts the rays it is given from inside the world's step, with one raycaster kept across steps.
struct InStepCaster : btActionInterface {
    explicit InStepCaster(PhysicsWorld& world)
        : caster(world, kCarFamily)
    {
    }
    void updateAction(btCollisionWorld*, btScalar) override
    {
        // Keeps the latest step's results alone, index for index with the rays.
        results.clear();
        for (const Ray& ray : rays) {
            results.push_back(cast(caster, ray));
        }
    }
    void debugDraw(btIDebugDraw*) override {}

    VehicleRaycaster caster;
    std::vector<Ray> rays;
    std::vector<Result> results;
};

BodySettings body(const ColliderShape& shape, const Vec3& position, MotionType motion = MotionType::Static)
{
    BodySettings s = defaultBodySettings();
    s.shape = shape;
    s.position = position;
    s.motion = motion;
    return s;
}

// Four wheels of a car driving and turning along the course, with a jump to elsewhere now and
// then, and a ray of another place in the same step.
std::vector<Ray> wheelRays(int step)
{
    const float t = static_cast<float>(step);
    // Ten steps in 40 are moved 9 m on: the centre's x goes from -6.75 at step 29 to 2.5 at step
    // 30, and back to -4 at step 40.
    const bool jumped = step % 40 >= 30;
    const btVector3 centre(-14.0f + 0.25f * t + (jumped ? 9.0f : 0.0f), 2.0f, std::sin(t * 0.05f) * 3.0f);
    const btQuaternion yaw(btVector3(0, 1, 0), t * 0.03f);
    std::vector<Ray> rays;
    for (const btVector3& mount : {btVector3(0.8f, 0, 1.3f), btVector3(-0.8f, 0, 1.3f), btVector3(0.8f, 0, -1.3f),
             btVector3(-0.8f, 0, -1.3f)}) {
        const btVector3 from = centre + quatRotate(yaw, mount);
        rays.push_back({from, from + btVector3(0, -3.0f, 0)});
    }
    // The extra ray stands at the centre's mirrored place, on the other side of the origin.
    if (step % 7 == 0) {
        rays.push_back({btVector3(-centre.x(), 2.0f, -centre.z()), btVector3(-centre.x(), -1.0f, -centre.z())});
    }
    return rays;
}

TEST(WheelRays, RaysInAStepFindWhatTheWholeWorldRayFinds)
{
    PhysicsWorld world;
    world.createBody(body(ColliderShape::box(Vec3(60, 1, 60)), Vec3(0, -0.5f, 0)));
    BodySettings ramp = body(ColliderShape::box(Vec3(4, 0.5f, 6)), Vec3(-6, 0.4f, 0));
    ramp.rotation = glm::angleAxis(0.3f, Vec3(0, 0, 1));
    world.createBody(ramp);
    BodySettings wall = body(ColliderShape::box(Vec3(0.3f, 2, 8)), Vec3(-1, 1, 1));
    wall.rotation = glm::angleAxis(0.1f, Vec3(0, 0, 1));
    world.createBody(wall);
    world.createBody(body(ColliderShape::sphere(1.2f), Vec3(2, 0, -2)));
    world.createBody(body(ColliderShape::capsule(0.5f, 3.0f), Vec3(5, 0.5f, 2)));
    world.createBody(body(ColliderShape::mesh({Vec3(-2, 0, -2), Vec3(2, 0.8f, -2), Vec3(2, 0.8f, 2), Vec3(-2, 0, 2)},
                                  {0, 1, 2, 0, 2, 3}),
        Vec3(9, 0.2f, 0)));
    BodySettings trigger = body(ColliderShape::box(Vec3(3, 3, 3)), Vec3(12, 1, 0));
    trigger.trigger = true;
    world.createBody(trigger);
    BodySettings own = body(ColliderShape::box(Vec3(2, 0.5f, 3)), Vec3(0, 1.2f, 0), MotionType::Kinematic);
    own.family = kCarFamily;
    world.createBody(own);
    // These boxes start in the air and fall, so what lies under a ray changes from step to step.
    for (int i = 0; i < 4; ++i) {
        world.createBody(body(ColliderShape::box(Vec3(0.6f)), Vec3(-8.0f + 5.0f * static_cast<float>(i), 4, 0.5f),
            MotionType::Dynamic));
    }

    InStepCaster action(world);
    // The world keeps a plain pointer, so the action is taken off again before it goes out of
    // scope.
    world.bullet().addAction(&action);
    int hits = 0;
    int total = 0;
    for (int step = 0; step < 120; ++step) {
        action.rays = wheelRays(step);
        world.step(kDt);
        ASSERT_EQ(action.results.size(), action.rays.size());
        // Made anew after each step, so it carries nothing over. Bullet runs actions after moving
        // the bodies, so both casts see the same poses.
        VehicleRaycaster between(world, kCarFamily);
        for (size_t i = 0; i < action.rays.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << step << " ray " << i);
            const Result expected = cast(between, action.rays[i]);
            const Result& got = action.results[i];
            ASSERT_EQ(got.body, expected.body);
            ++total;
            if (!expected.body) {
                continue;
            }
            ++hits;
            EXPECT_EQ(got.fraction, expected.fraction);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(got.point[axis], expected.point[axis]);
                EXPECT_EQ(got.normal[axis], expected.normal[axis]);
            }
        }
    }
    world.bullet().removeAction(&action);
    // Agreement on misses alone would prove little. The run casts 498 rays, 480 for wheels and 18
    // extra, so more than 373 must hit.
    EXPECT_GT(hits, total * 3 / 4);
}

} // namespace
} // namespace eng
