/*
 * Drives the car of a loaded scene through fixed physics steps and checks its rest, speed,
 * steering, braking, roll-over and wheel pictures. The fixture loads the scene and lets the car
 * settle; the driving tests then move it to open floor, and drive() writes the inputs before each
 * single step. Results are read from the controller, the wheels and the object's pose. The tests
 * bound physical quantities with tolerances instead of comparing recorded runs, so a bound has to
 * follow if the car's tuning changes.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/EngineTypes.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

#include <algorithm>
#include <cmath>

using namespace testing_support;
using eng::Vec3;

namespace {

// The fixture car of VehicleCourse, driven by constant inputs over whole seconds.
class CarStep : public PhysicsBridgeTest {
protected:
    // A failed load is reported with EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow.
    CarStep()
    {
        eng::registerEngineTypes();
        EXPECT_TRUE(engine->loadSceneNow("VehicleCourse"));
        steps(50); // settles on its springs
    }

    eng::Object& car() { return at("/Car"); }
    // The component is looked up afresh on each call and dereferenced directly, so the scene's car
    // must carry it.
    eng::VehicleController& vehicle() { return *car().getComponent<eng::VehicleController>(); }
    eng::Rigidbody& body() { return *car().getComponent<eng::Rigidbody>(); }

    // Beside the ramp, facing down the floor, at rest.
    void moveToOpenFloor()
    {
        // x = 15 is the lane that the straight-line tests measure drift against, and 0.68 is the
        // ride height checked in the first test. With no rotation the car faces +z, so its z is
        // the distance driven.
        car().setPosition(Vec3(15, 0.68f, -20));
        car().setRotation(eng::identityQuat());
        vehicle().ResetVehicle();
        steps(50);
    }

    void drive(float seconds, float steer, float throttle, float brake = 0.0f)
    {
        // Time is worked out from the index, so rounding errors do not add up. drive(kStep, ...)
        // runs exactly one step: 0 is below kStep, 1 × kStep is not.
        for (int i = 0; static_cast<float>(i) * kStep < seconds; ++i) {
            vehicle().steerInput = steer;
            vehicle().throttleInput = throttle;
            vehicle().brakeInput = brake;
            steps(1);
        }
    }

    // 0 along +z and 90 along +x, so it grows as the car turns right. It wraps at ±180, which is
    // why turns are measured from a heading near 0.
    float heading() { return glm::degrees(std::atan2(car().forward().x, car().forward().z)); }
};

TEST_F(CarStep, AtRestOnTheFlatItHoldsItsRideHeightAndDoesNotCreep)
{
    // A sleeping body would stay put whatever the springs and tyres did, and would hide any
    // creeping.
    body().canSleep = false;
    const Vec3 start = car().position();
    const eng::Quat turn = car().rotation();
    steps(500); // ten seconds awake
    EXPECT_LT(glm::length(car().position() - start), 0.002f);
    EXPECT_NEAR(car().position().y, 0.68f, 0.03f);
    // The absolute value is needed because q and -q are the same rotation. 0.99999 allows about
    // half a degree of turn.
    EXPECT_GT(std::abs(glm::dot(car().rotation(), turn)), 0.99999f);
    EXPECT_LT(glm::length(Vec3(body().velocity().x, 0, body().velocity().z)), 0.01f);
    EXPECT_EQ(vehicle().wheelsOnGround(), 4);
    EXPECT_FALSE(vehicle().skidding());
    // 9.81 / 100 is 0.098, so each spring should be about 0.252 long.
    for (size_t i = 0; i < vehicle().wheelCount(); ++i) {
        // rest length 0.35 less the sag g / (4 × 25)
        EXPECT_NEAR(vehicle().wheel(i)->suspensionLength(), 0.35f - 9.81f / 100.0f, 0.01f) << i;
        EXPECT_NEAR(vehicle().wheel(i)->contactPoint().y, 0.0f, 1e-3f) << i;
    }
}

TEST_F(CarStep, FullThrottleNearsTheTopSpeedForwardsAndAThirdOfItBackwards)
{
    moveToOpenFloor();
    // With 15 set, the forward speed must end between 14.55 and 15.05, and the reverse speed
    // between -5.05 and -4.85.
    vehicle().topSpeed = 15.0f;
    drive(8, 0, 1);
    EXPECT_GT(vehicle().forwardSpeed(), 15.0f * 0.97f);
    EXPECT_LT(vehicle().forwardSpeed(), 15.0f + 0.05f);
    EXPECT_NEAR(car().position().x, 15.0f, 0.1f);
    // Braked to a standstill first, so that the six seconds of reverse are not spent on losing
    // forward speed.
    drive(4, 0, 0, 1);
    ASSERT_NEAR(vehicle().forwardSpeed(), 0.0f, 0.05f);
    drive(6, 0, -1);
    EXPECT_LT(vehicle().forwardSpeed(), -5.0f * 0.97f);
    EXPECT_GT(vehicle().forwardSpeed(), -5.0f - 0.05f);
    EXPECT_NEAR(car().position().x, 15.0f, 0.2f);
}

TEST_F(CarStep, ASteeredCarTurnsTheWayTheInputSays)
{
    struct Case {
        float steer;
        float throttle;
        // Multiplying the measured turn by this makes a correct turn positive. For steer 1 in
        // reverse the heading falls, say by 30, and -30 × -1 passes as 30.
        float side; // sign of the turn: + to the right
    };
    // backwards the nose swings the other way round for the same steer
    const Case cases[] = {{1, 1, 1}, {-1, 1, -1}, {0.4f, 1, 1}, {1, -1, -1}, {-0.5f, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steer " << c.steer << " throttle " << c.throttle);
        moveToOpenFloor();
        // Runs straight up to speed first, since a standing car does not turn however its wheels
        // are steered.
        drive(0.6f, 0, c.throttle);
        const float before = heading();
        // Forwards the throttle is eased to 0.3, backwards the car coasts, while the steer is held
        // for 1.5 seconds.
        drive(1.5f, c.steer, c.throttle > 0.0f ? 0.3f : 0.0f);
        const float turned = (heading() - before) * c.side;
        EXPECT_GT(turned, 10.0f);
        EXPECT_LT(turned, 180.0f);
        EXPECT_GT(car().up().y, 0.95f);
        EXPECT_GE(vehicle().wheelsOnGround(), 3);
        // The product is positive only if the front wheel is steered to the same side as the
        // input.
        EXPECT_GT(vehicle().wheel(0)->steerAngle() * c.steer, 0.0f);
        EXPECT_EQ(vehicle().wheel(2)->steerAngle(), 0.0f); // rear wheels are not steered
    }
}

TEST_F(CarStep, BrakingFromSpeedStopsItStraightAndKeepsItStopped)
{
    moveToOpenFloor();
    drive(5, 0, 1, 0);
    ASSERT_GT(vehicle().forwardSpeed(), 20.0f);
    const float v = vehicle().forwardSpeed();
    const float z = car().position().z;
    float slowest = v;
    int i = 0;
    // The limit of 500 steps, ten seconds, ends the loop even if the car never gets down to 0.05.
    for (; i < 500 && vehicle().forwardSpeed() > 0.05f; ++i) {
        drive(kStep, 0, 0, 1);
        slowest = std::min(slowest, vehicle().forwardSpeed());
    }
    const float seconds = static_cast<float>(i) * kStep;
    const float distance = car().position().z - z;
    // between a wheel-locking grip of 2 g and the brakes' 12 m/s²
    EXPECT_GT(distance, v * v / (2.0f * 2.0f * 9.81f));
    // Both bounds are v² / 2a. From 20 m/s they are 10.2 m at 2 g and 33.3 m at 6 m/s², and the
    // time limit below is 3.3 s.
    EXPECT_LT(distance, v * v / (2.0f * 6.0f));
    EXPECT_LT(seconds, v / 6.0f);
    EXPECT_NEAR(car().position().x, 15.0f, 0.1f);
    // Holds the brake for two more seconds, so that a brake which pushes the stopped car either
    // way would show.
    drive(2, 0, 0, 1);
    EXPECT_NEAR(vehicle().forwardSpeed(), 0.0f, 0.05f);
    EXPECT_GT(slowest, -0.1f); // it does not roll back
}

TEST_F(CarStep, OnItsRoofNoWheelTouchesAndThrottleDoesNotMoveIt)
{
    moveToOpenFloor();
    // Flipped only after the reset, which was done with the car upright. 150 steps then give it
    // three seconds to drop and come to rest.
    car().setPosition(Vec3(15, 1.5f, -20));
    car().setEulerAngles(Vec3(0, 0, 180));
    steps(150);
    ASSERT_LT(car().up().y, -0.99f);
    EXPECT_EQ(vehicle().wheelsOnGround(), 0);
    EXPECT_FALSE(vehicle().skidding());
    const Vec3 before = car().position();
    drive(2, 1, 1);
    EXPECT_EQ(vehicle().wheelsOnGround(), 0);
    EXPECT_LT(glm::length(car().position() - before), 0.05f);
    for (size_t i = 0; i < vehicle().wheelCount(); ++i) {
        EXPECT_FALSE(vehicle().wheel(i)->isGrounded()) << i;
        // A wheel without contact must report its spring at full rest length, not the length of
        // its last contact.
        EXPECT_FLOAT_EQ(vehicle().wheel(i)->suspensionLength(), vehicle().wheel(i)->suspensionRestLength) << i;
    }
}

TEST_F(CarStep, TheWheelPicturesHangAtTheSpringsAndTurnWithSteeringAndRoll)
{
    for (const float scale : {1.0f, 1.25f}) {
        SCOPED_TRACE(testing::Message() << "car scale " << scale);
        // Scaled before the move, so that the car settles and drives at the new size.
        car().setLocalScale(Vec3(scale));
        moveToOpenFloor();
        drive(1.0f, 0.5f, 1);
        const std::pair<const char*, Vec3> mounts[] = {{"/Car/WheelFL", {-0.8f, -0.1f, 1.35f}}, {"/Car/WheelRR", {0.8f, -0.1f, -1.35f}}};
        for (const auto& [path, rest] : mounts) {
            SCOPED_TRACE(path);
            const eng::Object& picture = at(path);
            const eng::VehicleWheel& w = *picture.getComponent<eng::VehicleWheel>();
            // The mount point grows with the car but the spring length does not. At scale 1.25
            // WheelFL is mounted at (-1, -0.125, 1.6875), and the suspension length is taken off y
            // unscaled.
            const Vec3 expected = car().position() + car().rotation() * (rest * scale - Vec3(0, w.suspensionLength(), 0));
            EXPECT_LT(glm::length(picture.position() - expected), 1e-3f);
            // Read from the right: the picture is tipped 90 degrees about z, rolled about the
            // axle, steered about the car's up axis and then turned with the car. Another order
            // would make the wheel wobble as it rolls while steered.
            const eng::Quat turn = car().rotation() * glm::angleAxis(w.steerAngle(), Vec3(0, 1, 0))
                * glm::angleAxis(w.rotation(), Vec3(1, 0, 0)) * eng::quatFromEuler(Vec3(0, 0, 90));
            EXPECT_GT(std::abs(glm::dot(picture.rotation(), turn)), 0.99999f);
        }
        EXPECT_GT(vehicle().wheel(0)->steerAngle(), 0.0f);
        // More than one radian of roll and a steer above zero make sure that the comparison above
        // was not made with angles near zero.
        EXPECT_GT(std::abs(vehicle().wheel(3)->rotation()), 1.0f);
    }
}

} // namespace
