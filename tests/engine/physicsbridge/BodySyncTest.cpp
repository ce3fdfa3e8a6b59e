/*
 * Checks that scene objects and their physics bodies stay in step in both directions, and that ray
 * and sphere casts find the right collider. The BodySync tests build objects above a floor,
 * advance a set number of fixed steps and compare the objects with their bodies. Changes made to
 * an object or component between steps are looked for on the body, mostly after one more step. The
 * Raycasts fixture sets up one scene of plain, hidden, trigger and mesh colliders that its tests
 * cast into.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

#include <functional>

using namespace testing_support;
using eng::Vec3;

namespace {

class BodySync : public PhysicsBridgeTest {
protected:
    BodySync()
    {
        // The floor is 1 m thick and centred at -0.5, which puts its top at y = 0. A unit crate
        // therefore rests with its centre at 0.5.
        eng::Object& floor = make("Floor", Vec3(0, -0.5f, 0));
        floor.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
    }

    eng::Object& crate(const std::string& name, const Vec3& position, bool kinematic = false)
    {
        eng::Object& o = make(name, position);
        o.addComponent<eng::BoxCollider>();
        o.addComponent<eng::Rigidbody>().setKinematic(kinematic);
        return o;
    }
};

TEST_F(BodySync, DynamicBodiesMoveTheirObjectsAndCodeTeleportsThem)
{
    eng::Object& big = crate("Big", Vec3(0, 5, 0));
    big.setLocalScale(Vec3(2.0f));
    auto& rb = *big.getComponent<eng::Rigidbody>();

    steps(10); // semi-implicit Euler: y = 5 - g dt² n(n+1)/2
    // For n = 10 the sum is 55, so the drop is 9.81 * 0.0004 * 55 = 0.216 m and the speed 9.81 *
    // 0.2 = 1.962 m/s.
    EXPECT_NEAR(big.position().y, 5.0f - 9.81f * kStep * kStep * 55.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kStep * 10.0f, 1e-3f);
    EXPECT_FALSE(rb.isKinematic());

    // A fall of 4 m takes about 0.9 s, and 150 steps are 3 s, which leaves time to settle.
    steps(150);
    EXPECT_NEAR(big.position().y, 1.0f, 0.02f); // a unit box scaled by 2 rests on its 2 m side
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);

    // Writing the position of a dynamic object moves its body. One step of gravity from rest adds
    // only 0.004 m, which the tolerance on y allows.
    big.setPosition(Vec3(3, 4, 0));
    steps(1);
    EXPECT_FLOAT_EQ(big.position().x, 3.0f);
    EXPECT_NEAR(big.position().y, 4.0f, 0.01f);
    EXPECT_EQ(world().position(big.getComponent<eng::Collider>()->body()), big.position());
}

TEST_F(BodySync, KinematicBodiesFollowTheirObjectsAndPush)
{
    eng::Object& paddle = crate("Paddle", Vec3(-2, 0.5f, 0), true);
    eng::Object& box = crate("Box", Vec3(2, 0.5f, 0));
    auto& rb = *paddle.getComponent<eng::Rigidbody>();
    steps(5);
    for (int i = 0; i < 50; ++i) { // 5 m/s along +x for a second
        // A move of 0.1 m in a step of 0.02 s is the 5 m/s checked below, and 50 of them take the
        // paddle from x = -2 to 3.
        rb.movePosition(paddle.position() + Vec3(0.1f, 0, 0));
        steps(1);
    }
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_EQ(world().position(paddle.getComponent<eng::Collider>()->body()), paddle.position());
    EXPECT_NEAR(paddle.position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(paddle.position().y, 0.5f, 1e-6f); // no gravity
    EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-2f);
    // The paddle's front ends at x = 3.5, so a box touching it has its centre near 4; the bound
    // leaves some room.
    EXPECT_GT(box.position().x, 3.4f); // shoved ahead of the paddle

    paddle.setPosition(Vec3(-5, 3, 0));
    rb.setKinematic(false);
    // From rest, 20 steps drop it by 9.81 * 0.0004 * 210 = 0.82 m, from y = 3 to about 2.18.
    steps(20);
    EXPECT_FALSE(rb.isKinematic());
    EXPECT_LT(paddle.position().y, 2.5f); // dynamic now: it falls
    // The paddle is falling at this moment. Turning kinematic has to stop it at once, so the
    // height read next is the one it keeps.
    rb.setKinematic(true);
    const float held = paddle.position().y;
    steps(5);
    EXPECT_FLOAT_EQ(paddle.position().y, held);
}

TEST_F(BodySync, StaticCollidersFollowAChangeAnywhereAboveThem)
{
    struct Case {
        const char* name;
        std::function<void(eng::Object& top, eng::Object& middle, eng::Object& elsewhere)> change;
    };
    const Case cases[] = {
        {"top moved", [](eng::Object& top, eng::Object&, eng::Object&) { top.setLocalPosition(Vec3(1, 2, 3)); }},
        {"top turned", [](eng::Object& top, eng::Object&, eng::Object&) { top.setLocalEulerAngles(Vec3(0, 90, 0)); }},
        {"top scaled", [](eng::Object& top, eng::Object&, eng::Object&) { top.setLocalScale(Vec3(2.0f)); }},
        {"middle turned", [](eng::Object&, eng::Object& middle, eng::Object&) { middle.setLocalEulerAngles(Vec3(30, 0, 0)); }},
        {"middle moved under another parent",
            [](eng::Object&, eng::Object& middle, eng::Object& elsewhere) { middle.setParent(&elsewhere, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object& top = make(std::string("Top ") + c.name, Vec3(0, 3, 0));
        eng::Object& elsewhere = make(std::string("Elsewhere ") + c.name, Vec3(5, 5, 5));
        eng::Object& middle = make("Middle", Vec3(0));
        middle.setParent(&top, false);
        middle.setLocalPosition(Vec3(0, 0, 2));
        eng::Object& wall = make("Wall", Vec3(0));
        wall.setParent(&middle, false);
        wall.setLocalPosition(Vec3(1, 0, 0));
        auto& box = wall.addComponent<eng::BoxCollider>();
        // The body first has to exist at the old pose, (1, 3, 2), so that the change is picked up
        // by an update and not by the body's creation. The wall itself is not written to again.
        steps(2);
        c.change(top, middle, elsewhere);
        steps(1);
        // The object's own world transform is the reference: with the top moved to (1, 2, 3), the
        // wall is at (2, 2, 5).
        const eng::Vec3 expected = wall.position();
        const eng::Vec3 actual = world().position(box.body());
        EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-5f) << expected.x << "," << expected.y << "," << expected.z;
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(world().rotation(box.body()), wall.rotation())), 1.0f, 1e-5f);
    }
}

TEST_F(BodySync, SettingsWrittenInCodeReachTheBody)
{
    // A collider that turns dynamic when a rigid body is added to its object at run time.
    eng::Object& loose = make("Loose", Vec3(0, 3, 0));
    // Without a Rigidbody the collider is static, so the sphere hangs in the air at y = 3.
    loose.addComponent<eng::SphereCollider>();
    steps(5);
    EXPECT_FLOAT_EQ(loose.position().y, 3.0f);
    auto& rb = loose.addComponent<eng::Rigidbody>();
    // Read before any step: the motion type changes when the component is added, while the fields
    // set below are checked after a step.
    EXPECT_EQ(world().motionType(loose.getComponent<eng::Collider>()->body()), eng::MotionType::Dynamic);
    rb.freezeRotation = true;
    rb.useGravity = false;
    rb.mass = 4.0f;
    rb.setVelocity(Vec3(1, 0, 0));
    steps(1);
    const eng::BodyId body = loose.getComponent<eng::Collider>()->body();
    EXPECT_TRUE(world().rotationFrozen(body));
    EXPECT_FALSE(world().usesGravity(body));
    EXPECT_FLOAT_EQ(world().mass(body), 4.0f);

    rb.addForce(Vec3(0, 0, 8.0f), eng::ForceMode::Impulse); // 2 m/s on 4 kg
    steps(1);
    EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(loose.position().y, 3.0f, 1e-5f);

    // A collider's own size, changed after it was made, is remade at the next step.
    auto& sphere = *loose.getComponent<eng::SphereCollider>();
    // Centred at y = 3, a sphere of radius 3.5 reaches 0.5 m into the floor, so it has to be
    // pushed up until its centre is one radius above it.
    sphere.radius = 3.5f;
    rb.useGravity = true;
    steps(100);
    EXPECT_NEAR(loose.position().y, 3.5f, 0.05f);
}

class Raycasts : public PhysicsBridgeTest {
protected:
    // Along +z from the origin stand the trigger at 1.5, the hidden box at 3 and the target at 5.
    // They are unit boxes, so their near faces are at 1, 2.5 and 4.5.
    Raycasts()
        : target(make("Target", Vec3(0, 0, 5)))
        , hidden(make("Hidden", Vec3(0, 0, 3)))
        , quad(make("Quad", Vec3(10, 0, 0)))
    {
        target.addComponent<eng::BoxCollider>();
        hidden.setLayer(eng::kIgnoreRaycastLayer);
        hidden.addComponent<eng::BoxCollider>();
        eng::Object& gate = make("Gate", Vec3(0, 0, 1.5f));
        gate.addComponent<eng::BoxCollider>().isTrigger = true;
        // A 2 × 2 quad facing up, scaled to 4 × 4.
        quad.setLocalScale(Vec3(2, 1, 2));
        auto& mesh = quad.addComponent<eng::MeshCollider>();
        // With the scale of 2 and the object at x = 10, the corners cover x from 8 to 12 and z
        // from -2 to 2.
        mesh.vertices = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1)};
        mesh.indices = {0, 1, 2, 0, 2, 3};
        steps(1);
    }
    eng::Object& target;
    eng::Object& hidden;
    eng::Object& quad;
};

TEST_F(Raycasts, HitTheNearestColliderTheMaskAllows)
{
    struct Case {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        uint32_t mask;
        float radius;  // 0: a ray
        // Null stands for an expected miss, and distance is then not read.
        const eng::Object* hit;
        float distance;
    };
    // A ray at x = 0.6 misses the box, whose side is at 0.5, but a sphere of radius 0.5 there
    // covers x from 0.1 to 1.1. It touches the face at z = 4.5 once its centre has gone 4.0. The
    // ray at x = 11.8 hits only if the quad's scale is applied, since without it the quad would
    // end at x = 11.
    const Case cases[] = {
        {"layer 2 and the trigger are passed by default", Vec3(0), Vec3(0, 0, 1), eng::kInfinity,
         eng::kDefaultRaycastLayers, 0.0f, &target, 4.5f},
        {"a mask naming layer 2 hits it", Vec3(0), Vec3(0, 0, 1), eng::kInfinity, eng::layerBit(2), 0.0f, &hidden, 2.5f},
        {"all layers", Vec3(0), Vec3(0, 0, 1), eng::kInfinity, eng::kAllLayers, 0.0f, &hidden, 2.5f},
        {"too short", Vec3(0), Vec3(0, 0, 1), 4.0f, eng::kDefaultRaycastLayers, 0.0f, nullptr, 0.0f},
        {"away", Vec3(0), Vec3(0, 0, -1), eng::kInfinity, eng::kDefaultRaycastLayers, 0.0f, nullptr, 0.0f},
        {"beside the box", Vec3(0.6f, 0, 0), Vec3(0, 0, 1), eng::kInfinity, eng::kDefaultRaycastLayers, 0.0f, nullptr, 0.0f},
        {"a sphere beside the box meets its face", Vec3(0.6f, 0, 0), Vec3(0, 0, 1), eng::kInfinity,
         eng::kDefaultRaycastLayers, 0.5f, &target, 4.0f},
        {"down onto the scaled quad", Vec3(11.8f, 5, 1.8f), Vec3(0, -1, 0), eng::kInfinity, eng::kDefaultRaycastLayers,
         0.0f, &quad, 5.0f},
        {"outside the scaled quad", Vec3(12.2f, 5, 0), Vec3(0, -1, 0), eng::kInfinity, eng::kDefaultRaycastLayers,
         0.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        const auto hit = c.radius > 0.0f ? eng::Physics::sphereCast(c.origin, c.radius, c.direction, c.maxDistance, c.mask)
                                         : eng::physics().raycast(c.origin, c.direction, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.hit != nullptr) << c.name;
        if (hit) {
            ASSERT_NE(hit->collider, nullptr) << c.name;
            EXPECT_EQ(&hit->collider->object(), c.hit) << c.name;
            EXPECT_NEAR(hit->distance, c.distance, c.radius > 0.0f ? 0.03f : 2e-3f) << c.name; // sweeps are coarser
            // The normal has to point back against the cast: -1 is head on, -0.7 about 45 degrees
            // off.
            EXPECT_LT(glm::dot(hit->normal, c.direction), -0.7f) << c.name;
        }
    }
}

TEST_F(Raycasts, RaysSeeWhereCodeMovedAColliderAfterTheStep)
{
    target.setPosition(Vec3(0, 0, 8));
    steps(1);
    const auto hit = eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
    // No step follows, so a disabled collider has to vanish from rays at once. The trigger and the
    // hidden box still stand on this line, but a default ray passes them.
    target.getComponent<eng::Collider>()->setEnabled(false);
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1)));
}

} // namespace
