/*
 * Compares RaycastVehicle with a plain wheel-by-wheel car step and demands the same bits. Two
 * identical worlds are built per wheel count, each with one chassis, and Bullet runs each car's
 * step through an action inside the world step. Both get the same inputs before every step, and
 * chassis motion and wheel state are compared after it. Because rounding counts, the order of
 * operations in the reference is part of what is tested: an algebraically equal rewrite can break
 * the match.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/RaycastVehicle.h"
#include "engine/vehicle/VehicleRaycaster.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace eng {
namespace {

constexpr float kDt = 0.02f;
constexpr uint32_t kCarFamily = 3;

// The car's step one wheel after another, as it was written before its grip went four wheels
// at a time: what RaycastVehicle must match bit for bit.
class WheelByWheel {
public:
    WheelByWheel(btRigidBody& chassis, VehicleRaycaster& raycaster) : chassis_(chassis), raycaster_(raycaster) {}

    // Filled directly by the test, which must also give each wheel its starting hardPoint and
    // contactNormal.
    std::vector<RaycastWheel> wheels;

    // All wheels are cast before any impulse is applied, so each sees the same chassis velocity.
    // The spring impulses come next, then the grip, which already reads the velocity they changed,
    // and last the rolling of the wheels. Moving a phase changes the result.
    void step(float dt)
    {
        const btMatrix3x3& basis = chassis_.getCenterOfMassTransform().getBasis();
        const btVector3 right = column(basis, 0);
        const btVector3 up = column(basis, 1);
        const btVector3 forward = column(basis, 2);
        const btVector3 down = -up;
        for (RaycastWheel& w : wheels) {
            castWheel(w, down);
        }
        // Needs a dynamic chassis, since a static one has an inverse mass of 0.
        const float mass = 1.0f / chassis_.getInvMass();
        for (RaycastWheel& w : wheels) {
            if (!w.inContact) {
                w.suspensionForce = 0.0f;
                continue;
            }
            // Stiffness and damping are per unit of mass. On the flat and at rest, a stiffness of
            // 25 pressed in by 0.1 on 1200 kg gives 25 × 0.1 × 1200 = 3000. A negative
            // relativeVelocity means the spring is closing, and subtracting it adds force. The
            // floor at 0 keeps a fast rebound from pulling the car down.
            float force = w.stiffness * (w.restLength - w.suspensionLength) * w.clippedInvContactDot;
            force -= (w.relativeVelocity < 0.0f ? w.dampingCompression : w.dampingRelaxation) * w.relativeVelocity;
            w.suspensionForce = std::max(0.0f, force * mass);
        }
        const btVector3 com = chassis_.getCenterOfMassPosition();
        for (RaycastWheel& w : wheels) {
            // The limit applies only to this impulse. w.suspensionForce stays unlimited, and
            // grip() works out its friction from that value.
            const float force = std::min(w.suspensionForce, w.maxSuspensionForce);
            if (w.inContact && force != 0.0f) {
                chassis_.applyImpulse(w.contactNormal * (force * dt), w.contactPoint - com);
            }
        }
        grip(dt, up, right, forward);
        for (RaycastWheel& w : wheels) {
            if (w.inContact) {
                const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.hardPoint - com);
                // The part of the forward axis that lies in the contact plane. It is not
                // normalised again, so it gets shorter as the surface tilts against the car.
                const btVector3 rolling = forward - w.contactNormal * forward.dot(w.contactNormal);
                // Distance over radius gives radians: 10 m/s for 0.02 s on a 0.33 wheel is about
                // 0.61.
                w.deltaRotation = rolling.dot(velocity) * dt / w.radius;
            }
            w.rotation += w.deltaRotation;
            // Matters for a wheel in the air, which has no new value computed and spins on, 1%
            // slower each step. On the ground the value is replaced in the next step.
            w.deltaRotation *= 0.99f;
        }
    }

private:
    // Bullet's basis[i] is a row, while the chassis axes in world space are the columns.
    static btVector3 column(const btMatrix3x3& basis, int i) { return btVector3(basis[0][i], basis[1][i], basis[2][i]); }

    void castWheel(RaycastWheel& w, const btVector3& down)
    {
        const btTransform& pose = chassis_.getCenterOfMassTransform();
        w.hardPoint = pose(w.connection);
        // The ray covers the spring at rest plus the wheel, so a hit means that the tyre reaches
        // the ground.
        const float length = w.restLength + w.radius;
        const btVector3 to = w.hardPoint + down * length;
        w.contactPoint = to;
        btVehicleRaycaster::btVehicleRaycasterResult hit;
        w.inContact = raycaster_.castRay(w.hardPoint, to, hit) != nullptr;
        if (!w.inContact) {
            // A miss leaves neutral values: spring at rest length, no velocity, normal along the
            // car's up and a factor of 1.
            w.suspensionLength = w.restLength;
            w.relativeVelocity = 0.0f;
            w.contactNormal = -down;
            w.clippedInvContactDot = 1.0f;
            return;
        }
        w.contactNormal = hit.m_hitNormalInWorld;
        // The hit distance less the radius is the spring length. With rest 0.35 and radius 0.33, a
        // hit at 0.85 of the 0.68 ray gives 0.578 - 0.33 = 0.248, then kept within the travel on
        // either side of rest.
        w.suspensionLength
            = std::clamp(hit.m_distFraction * length - w.radius, w.restLength - w.travel, w.restLength + w.travel);
        w.contactPoint = hit.m_hitPointInWorld;
        const float denominator = w.contactNormal.dot(down);
        // -1 is a surface square to the spring. From -0.1 upwards it is tilted by about 84 degrees
        // or more and 1 / cosine would grow without limit, so the factor stops at 10 and the
        // damping gets no velocity.
        if (denominator >= -0.1f) {
            w.relativeVelocity = 0.0f;
            w.clippedInvContactDot = 1.0f / 0.1f;
            return;
        }
        const btVector3 velocity
            = chassis_.getVelocityInLocalPoint(w.contactPoint - chassis_.getCenterOfMassPosition());
        // 1 / cosine of the tilt, about 1.02 at 12 degrees. It converts motion along the normal
        // into motion along the spring.
        const float inv = -1.0f / denominator;
        w.relativeVelocity = w.contactNormal.dot(velocity) * inv;
        w.clippedInvContactDot = inv;
    }

    // Works in passes: sideways impulses for all wheels, then rolling impulses and the friction
    // limit, then scaling, and only then are impulses applied. Until that last pass the chassis
    // velocity does not change, so no wheel reacts to another's grip of the same step.
    void grip(float dt, const btVector3& up, const btVector3& right, const btVector3& forward)
    {
        const size_t n = wheels.size();
        std::vector<btVector3> axles(n), headings(n), velocities(n);
        std::vector<float> side(n, 0.0f), ahead(n, 0.0f);
        const btVector3 com = chassis_.getCenterOfMassPosition();
        // The inverse inertia is a diagonal in the chassis frame only, so the lever has to be
        // turned into that frame first. The transpose of a rotation is its inverse.
        const btMatrix3x3 toLocal = chassis_.getCenterOfMassTransform().getBasis().transpose();
        const btVector3& inertia = chassis_.getInvInertiaDiagLocal();
        const float invMass = chassis_.getInvMass();
        // Counted over all wheels beforehand because each braking wheel takes an equal share. The
        // division is reached only by a wheel in contact, so it is never by 0.
        int grounded = 0;
        for (const RaycastWheel& w : wheels) {
            grounded += w.inContact ? 1 : 0;
        }
        for (size_t i = 0; i < n; ++i) {
            const RaycastWheel& w = wheels[i];
            if (!w.inContact) {
                continue;
            }
            // The axle points to the car's left, and positive steering swings it forward. On the
            // flat with steering s, normal × axle then gives the heading (sin s, 0, cos s) in car
            // axes, turned to the right.
            btVector3 axle
                = w.steering == 0.0f ? -right : right * -std::cos(w.steering) + forward * std::sin(w.steering);
            axle -= w.contactNormal * axle.dot(w.contactNormal);
            axle.normalize();
            btVector3 heading = w.contactNormal.cross(axle);
            heading.normalize();
            axles[i] = axle;
            headings[i] = heading;
            const btVector3 arm = w.contactPoint - com;
            velocities[i] = chassis_.getVelocityInLocalPoint(arm);
            const btVector3 angular = toLocal * arm.cross(axle);
            // The velocity change per unit of impulse along the axle at the contact point, from
            // mass and rotation together. Its inverse is the mass that the tyre feels there.
            const float diagonal = invMass + (inertia * angular).dot(angular);
            // Takes away a fifth of the sideways speed per step: 1 m/s against a felt mass of 1200
            // gives an impulse of -240.
            side[i] = -0.2f * axle.dot(velocities[i]) * (1.0f / diagonal);
        }
        bool sliding = false;
        for (size_t i = 0; i < n; ++i) {
            RaycastWheel& w = wheels[i];
            // 1 means full grip and is also what a wheel in the air reports.
            w.skid = 1.0f;
            if (!w.inContact) {
                continue;
            }
            float rolling = 0.0f;
            // Engine force wins over the brake: a driven wheel does not look at w.brake in this
            // step.
            if (w.engineForce != 0.0f) {
                rolling = w.engineForce * dt;
            } else {
                const float denominator = chassis_.computeImpulseDenominator(w.contactPoint, headings[i]);
                // The impulse that would stop the wheel's forward motion, shared among the
                // grounded wheels. w.brake limits it as an impulse, not a force, and must not be
                // negative for the clamp to hold. At 0 the wheel rolls freely.
                rolling = -headings[i].dot(velocities[i]) * (1.0f / denominator) / static_cast<float>(grounded);
                rolling = std::clamp(rolling, -w.brake, w.brake);
            }
            ahead[i] = rolling;
            // The forward impulse counts half against the limit. Load 3000, dt 0.02 and slip 1.5
            // allow 90; rolling 120 and side 80 make √(60² + 80²) = 100, so skid becomes 0.9.
            const float most = w.suspensionForce * dt * w.frictionSlip;
            const float x = rolling * 0.5f;
            const float y = side[i];
            const float wanted = x * x + y * y;
            if (wanted > most * most) {
                sliding = true;
                w.skid = most / std::sqrt(wanted);
            }
        }
        if (sliding) {
            for (size_t i = 0; i < n; ++i) {
                // A wheel with no sideways impulse keeps its full forward one even when its skid
                // is below 1. Forward and side are scaled by the same factor, so the direction of
                // the push is kept.
                if (side[i] != 0.0f && wheels[i].skid < 1.0f) {
                    ahead[i] *= wheels[i].skid;
                    side[i] *= wheels[i].skid;
                }
            }
        }
        // Wheels in the air need no check here: both of their impulses are still 0.
        for (size_t i = 0; i < n; ++i) {
            const RaycastWheel& w = wheels[i];
            btVector3 arm = w.contactPoint - com;
            if (ahead[i] != 0.0f) {
                chassis_.applyImpulse(headings[i] * ahead[i], arm);
            }
            if (side[i] != 0.0f) {
                // Shortens the lever's height, so that cornering tips the car less: with
                // rollInfluence 0.1, a contact 0.5 below the centre of mass acts as if 0.05 below.
                // Done after the forward impulse, which uses the full lever.
                arm -= up * (up.dot(arm) * (1.0f - w.rollInfluence));
                chassis_.applyImpulse(axles[i] * side[i], arm);
            }
        }
    }

    btRigidBody& chassis_;
    VehicleRaycaster& raycaster_;
};

// A world with a tilted floor and a ramp, and one chassis on it, stepped by a car.
struct Course {
    // Builds everything from constants and in a fixed order, so that two courses of the same wheel
    // count start out identical.
    explicit Course(size_t wheelCount)
    {
        BodySettings floor = defaultBodySettings();
        floor.shape = ColliderShape::box(Vec3(80.0f, 1.0f, 80.0f));
        floor.position = Vec3(0.0f, -0.5f, 0.0f);
        floor.rotation = glm::angleAxis(glm::radians(4.0f), Vec3(0, 0, 1));
        world.createBody(floor);
        BodySettings ramp = defaultBodySettings();
        ramp.shape = ColliderShape::box(Vec3(6.0f, 1.0f, 6.0f));
        ramp.position = Vec3(1.0f, -0.2f, 14.0f);
        ramp.rotation = glm::angleAxis(glm::radians(-12.0f), Vec3(1, 0, 0));
        world.createBody(ramp);
        BodySettings car = defaultBodySettings();
        car.shape = ColliderShape::box(Vec3(1.8f, 0.6f, 4.0f));
        car.motion = MotionType::Dynamic;
        car.position = Vec3(0.0f, 1.0f, 0.0f);
        car.mass = 1200.0f;
        car.allowSleep = false;
        car.family = kCarFamily;
        chassis = world.bulletBody(world.createBody(car));
        // Takes the same family number as the chassis body above; the two have to stay equal.
        raycaster = std::make_unique<VehicleRaycaster>(world, kCarFamily);
        for (size_t i = 0; i < wheelCount; ++i) {
            // pairs down the sides, front to back; an odd one out in the middle at the back
            const float side = i % 2 == 0 ? 0.8f : -0.8f;
            // Five wheels give 1.4, 1.4, 0, 0 and -1.4; four give 1.4 twice and -1.4 twice. The
            // max keeps one or two wheels from dividing by 0, so a single wheel sits at 1.4.
            const float along = 1.4f - 2.8f * static_cast<float>(i / 2) / static_cast<float>(std::max<size_t>(1, (wheelCount - 1) / 2));
            RaycastWheel w;
            w.connection = btVector3(wheelCount % 2 == 1 && i + 1 == wheelCount ? 0.0f : side, -0.2f, along);
            // Radius and slip differ between neighbouring wheels, so that values swapped from one
            // wheel to another would show up in the bits.
            w.radius = 0.33f + 0.01f * static_cast<float>(i);
            w.frictionSlip = 1.5f + 0.25f * static_cast<float>(i % 3);
            w.maxSuspensionForce = 20.0f * 1200.0f;
            wheels.push_back(w);
        }
    }

    // Declared before the raycaster that is built on it, so it is destroyed after it.
    PhysicsWorld world{defaultPhysicsSettings()};
    btRigidBody* chassis = nullptr;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::vector<RaycastWheel> wheels;
};

// Lets Bullet call a car's step from inside its own simulation step, with the step length it uses
// itself. The world keeps only a pointer, so a Stepper must be removed before it goes away.
struct Stepper : btActionInterface {
    explicit Stepper(std::function<void(float)> fn) : step(std::move(fn)) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { step(dt); }
    void debugDraw(btIDebugDraw*) override {}
    std::function<void(float)> step;
};

// This step's inputs: drive on some wheels and brakes on the others, the steering swept through
// straight, full throttle with a handbrake-like grip for a slide.
void setInputs(std::vector<RaycastWheel>& wheels, int step)
{
    const float t = static_cast<float>(step);
    for (size_t i = 0; i < wheels.size(); ++i) {
        RaycastWheel& w = wheels[i];
        const bool front = i < 2;
        // The front pair is held at exactly 0 for the first 10 of every 50 steps, which takes the
        // separate branch for unsteered wheels.
        w.steering = front && step % 50 >= 10 ? 0.45f * std::sin(t * 0.07f) : 0.0f;
        const bool driven = i % 2 == 0 || step > 300;
        // Off for the last 30 of every 120 steps, so that those steps go through the braking
        // branch. Wheels with odd index stay undriven up to step 300.
        w.engineForce = driven && step % 120 < 90 ? 3000.0f + 40.0f * t : 0.0f;
        // Times kDt because the brake is an impulse per step: 150 gives 3, and the hard braking of
        // steps 100 to 119 gives 83.
        w.brake = (150.0f + (step % 120 >= 100 ? 4000.0f : 0.0f)) * kDt;
        w.frictionSlip = step % 200 >= 170 && !front ? 0.4f : 1.5f + 0.25f * static_cast<float>(i % 3);
    }
}

// Stricter than ==, as 0 and -0 differ. Only x, y and z are compared, leaving out the vector's
// unused fourth float.
bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

TEST(GripLanes, EveryWheelCountGivesTheBitsOfTheCarStepWheelByWheel)
{
    // With grip done four wheels at a time, these counts cover a group partly filled (1 and 3),
    // exactly full (4), one wheel over (5) and two full groups (8).
    for (const size_t count : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{8}}) {
        Course lanes(count);
        Course single(count);
        RaycastVehicle car(*lanes.chassis, *lanes.raycaster);
        for (const RaycastWheel& w : lanes.wheels) {
            car.addWheel(w);
        }
        car.resetSuspension();
        WheelByWheel reference(*single.chassis, *single.raycaster);
        for (const RaycastWheel& w : single.wheels) {
            RaycastWheel added = w;
            // The reference has no set-up call of its own, so its starting pose and normal are
            // filled in by hand.
            added.hardPoint = single.chassis->getCenterOfMassTransform()(w.connection);
            added.contactNormal = btVector3(0, 1, 0);
            reference.wheels.push_back(added);
        }
        Stepper laneStep([&](float dt) { car.step(dt); });
        Stepper singleStep([&](float dt) { reference.step(dt); });
        lanes.world.bullet().addAction(&laneStep);
        single.world.bullet().addAction(&singleStep);
        int sliding = 0;
        for (int step = 0; step < 600; ++step) {
            setInputs(car.wheels(), step);
            setInputs(reference.wheels, step);
            lanes.world.step(kDt);
            single.world.step(kDt);
            // ASSERT stops at the first step that differs. Later steps start from that difference
            // and would only repeat the failure.
            ASSERT_TRUE(sameBits(lanes.chassis->getLinearVelocity(), single.chassis->getLinearVelocity()))
                << count << " wheels, step " << step;
            ASSERT_TRUE(sameBits(lanes.chassis->getAngularVelocity(), single.chassis->getAngularVelocity()))
                << count << " wheels, step " << step;
            ASSERT_TRUE(sameBits(lanes.chassis->getWorldTransform().getOrigin(), single.chassis->getWorldTransform().getOrigin()))
                << count << " wheels, step " << step;
            for (size_t i = 0; i < count; ++i) {
                const RaycastWheel& a = car.wheels()[i];
                const RaycastWheel& b = reference.wheels[i];
                ASSERT_EQ(a.inContact, b.inContact) << count << " wheels, step " << step << ", wheel " << i;
                ASSERT_EQ(std::memcmp(&a.skid, &b.skid, sizeof a.skid), 0) << count << " wheels, step " << step << ", wheel " << i;
                ASSERT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation), 0) << count << " wheels, step " << step;
                // Shows that the friction limit was really reached. Without a slide, the scaling
                // branch would go untested while all comparisons still passed.
                sliding += a.skid < 1.0f ? 1 : 0;
            }
        }
        EXPECT_GT(sliding, 0) << count << " wheels: the drive never made a wheel slide";
        // The steppers are locals of this round, so the worlds must let go of them while they
        // still exist.
        lanes.world.bullet().removeAction(&laneStep);
        single.world.bullet().removeAction(&singleStep);
    }
}

} // namespace
} // namespace eng
