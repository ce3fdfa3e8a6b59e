/*
 * Drives a car from a loaded scene through fixed physics steps and checks how it stands,
 * accelerates, brakes, steers, drops and sleeps, then how a camera and the engine and skid sounds
 * follow it. The base fixture loads the scene and lets the car settle; its helpers write the
 * inputs into the controller, step the engine and measure. Inputs stay in the controller until the
 * next write, so bare steps after a drive go on with the last ones. The camera and sound fixtures
 * build on the same settled car.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/EngineTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/Store.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSound.h"
#include "engine/vehicle/VehicleTelemetry.h"
#include "engine/vehicle/VehicleViewConfig.h"
#include "engine/vehicle/VehicleWheel.h"

#include <cmath>
#include <functional>

using namespace testing_support;
using eng::Vec3;

namespace {

// The order of the fields matters to the short initialisers: Inputs{0, 1} is full throttle
// straight ahead, Inputs{0, 0, 1} full brake. A control left out is zero.
struct Inputs {
    float steer = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    float handbrake = 0.0f;
};

// The fixture course: a 1000 kg car on a flat floor with a ramp 20 m ahead of it.
class Vehicle : public PhysicsBridgeTest {
protected:
    Vehicle()
    {
        // Types are registered first because loading the scene creates components of them.
        eng::registerEngineTypes();
        load();
    }

    void load()
    {
        EXPECT_TRUE(engine->loadSceneNow("VehicleCourse"));
        steps(50); // settles on its springs
    }

    // Looked up by path on each call, so these still find the car after load() or freshEngine()
    // has replaced it.
    eng::Object& car() { return at("/Car"); }
    eng::VehicleController& vehicle() { return *car().getComponent<eng::VehicleController>(); }
    eng::Rigidbody& body() { return *car().getComponent<eng::Rigidbody>(); }

    // Writes all four, so a control that is not given goes back to zero instead of keeping its
    // last value.
    void apply(const Inputs& in)
    {
        vehicle().steerInput = in.steer;
        vehicle().throttleInput = in.throttle;
        vehicle().brakeInput = in.brake;
        vehicle().handbrakeInput = in.handbrake;
    }

    // Steps until `done` holds or the time runs out; the seconds it took (or -1).
    float driveUntil(float limit, const std::function<Inputs()>& inputs, const std::function<bool()>& done)
    {
        // The condition is tested before each step: one that already holds returns 0, and one that
        // first holds after the last step still counts as a timeout. The inputs are asked for
        // again at each step, so a caller can react to the car's present state. A step is 0.02 s,
        // so a limit of 10 s allows about 500.
        for (int i = 0; i * kStep < limit; ++i) {
            if (done()) {
                return static_cast<float>(i) * kStep;
            }
            apply(inputs());
            steps(1);
        }
        return -1.0f;
    }

    void drive(float seconds, const Inputs& in)
    {
        // The condition never holds, so the whole time is driven and the -1 is dropped.
        driveUntil(seconds, [&] { return in; }, [] { return false; });
    }

    // Full steer from 10 m/s, holding that speed or at full throttle: the yaw rate and the rear
    // axle's sideways speed, averaged over the last two seconds.
    std::pair<float, float> circle(bool tractionControl, bool fullThrottle)
    {
        // The setting stays on the vehicle after the call.
        vehicle().tractionControl = tractionControl;
        driveUntil(10, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 10.0f; });
        // The throttle follows the speed error at 0.5 per m/s: at 9 m/s it is 0.5, at 8 m/s and
        // below it is full, and above 10 m/s it turns negative to slow the car.
        auto hold = [&] {
            return Inputs{1, fullThrottle ? 1.0f : std::clamp((10.0f - vehicle().forwardSpeed()) * 0.5f, -1.0f, 1.0f)};
        };
        // Lets the turn develop before it is measured.
        driveUntil(fullThrottle ? 1.0f : 4.0f, hold, [] { return false; });
        float yaw = 0.0f;
        float slide = 0.0f;
        const int n = 100;
        for (int i = 0; i < n; ++i) {
            apply(hold());
            steps(1);
            const Vec3 spin = body().angularVelocity();
            // A point of a turning body moves with the body's velocity plus spin × offset. The
            // rear axle's offset, 1.35 m behind the origin, is turned into world space first.
            const Vec3 rear = body().velocity() + glm::cross(spin, car().rotation() * Vec3(0, 0, -1.35f));
            yaw += spin.y / n;
            // Absolute, so that a tail swinging left and right does not average out to no slide at
            // all.
            slide += std::abs(glm::dot(rear, car().right())) / n;
        }
        return {yaw, slide};
    }

    // Still over a few steps. (Between steps a car on its springs reads g × dt upwards: the springs
    // push after the step's integration, and gravity takes it back in the next.)
    void expectAtRest()
    {
        const Vec3 before = car().position();
        steps(5);
        EXPECT_LT(glm::length(car().position() - before), 0.005f);
        EXPECT_LT(glm::length(Vec3(body().velocity().x, 0, body().velocity().z)), 0.05f);
    }

    bool onAllWheels()
    {
        return vehicle().wheelsOnGround() == 4;
    }
};

TEST_F(Vehicle, LoadsFromTheSceneAndStandsOnItsWheels)
{
    // A wheel is dereferenced below, so a car without wheels has to stop the test here.
    ASSERT_EQ(vehicle().wheelCount(), 4u);
    EXPECT_TRUE(onAllWheels());
    // the scene's centre of mass replaces the colliders' centre
    EXPECT_TRUE(body().hasCustomCenterOfMass());
    EXPECT_EQ(world().centerOfMass(body().body()), Vec3(0, -0.25f, 0));
    EXPECT_GT(car().up().y, 0.999f);
    expectAtRest();
    // springs at rest sag by g / (4 × stiffness) ≈ 0.1 m of the 0.35 m rest length
    EXPECT_NEAR(vehicle().wheel(0)->suspensionLength(), 0.25f, 0.03f);
    // the wheel pictures hang below their connection points, the car stands above the trigger pad
    EXPECT_NEAR(at("/Car/WheelFL").localPosition().y, -0.1f - 0.25f, 0.03f);
    EXPECT_NEAR(car().position().y, 0.68f, 0.03f);
}

TEST_F(Vehicle, FeelOnTheFlat)
{
    // full throttle: 0 to 25 m/s in 2 to 5 s
    const float accelerate = driveUntil(10, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 25.0f; });
    // A car that never gets there returns -1, which fails this lower bound too.
    EXPECT_GE(accelerate, 2.0f);
    EXPECT_LE(accelerate, 5.0f);
    EXPECT_NEAR(car().position().x, 0.0f, 0.05f); // straight ahead
    EXPECT_NEAR(engine->store().getFloat("BusSpeed"), vehicle().forwardSpeed(), 1e-6f);
    EXPECT_NEAR(at("/Car").getComponent<eng::VehicleTelemetry>()->speed(), vehicle().forwardSpeed(), 0.5f);

    // full brake: 25 to 0 in under 3 s
    const float stop = driveUntil(10, [] { return Inputs{0, 0, 1}; }, [&] { return vehicle().forwardSpeed() <= 0.05f; });
    EXPECT_GT(stop, 0.0f);
    EXPECT_LT(stop, 3.0f);
    // Another second at full brake shows that the brake holds the car and does not push it
    // backwards.
    drive(1, Inputs{0, 0, 1});
    EXPECT_NEAR(vehicle().forwardSpeed(), 0.0f, 0.05f);

    // reverse
    const float z = car().position().z;
    drive(3, Inputs{0, -1});
    EXPECT_LT(vehicle().forwardSpeed(), -4.0f);
    EXPECT_LT(car().position().z, z - 5.0f);
    // The key keeps the sign: reversing reads as a negative speed.
    EXPECT_LT(engine->store().getFloat("BusSpeed"), -4.0f);
    // throttle against the travel brakes first
    const float stopped = driveUntil(5, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 0.0f; });
    // Zero would mean the car was not reversing when the throttle came, -1 that it had not stopped
    // within 5 s.
    EXPECT_GT(stopped, 0.0f);
    EXPECT_LT(stopped, 2.0f);
}

TEST_F(Vehicle, FullSteerAtTenMetresASecondTurnsAModerateCircle)
{
    const auto [yaw, slide] = circle(true, false);
    // Radius is speed over yaw rate: 1 rad/s at 10 m/s gives 10 m, so 6 to 20 m allows about 1.67
    // down to 0.5 rad/s. The nominal speed is used here, and the real one is checked below to be
    // within 1 m/s of it.
    const float radius = 10.0f / std::abs(yaw);
    EXPECT_GE(radius, 6.0f);
    EXPECT_LE(radius, 20.0f);
    EXPECT_GT(yaw, 0.0f); // positive steer turns right: clockwise seen from above
    EXPECT_NEAR(vehicle().forwardSpeed(), 10.0f, 1.0f);
    EXPECT_LT(slide, 1.5f);
}

TEST_F(Vehicle, WithoutTractionControlTheRearSlidesMore)
{
    const auto [yawOn, slideOn] = circle(true, false);
    // The second run must start from a settled car too, not from the spot and speed where the
    // first ended.
    load();
    const auto [yawOff, slideOff] = circle(false, false);
    // The two limits cover different sizes of slide. The ratio alone would pass on 0.01 against
    // 0.02 m/s; the difference alone asks less once the first slide is above 1 m/s: at 2 m/s it
    // wants 2.5, the ratio 3.
    EXPECT_GT(slideOff, slideOn * 1.5f) << slideOn << " " << slideOff;
    EXPECT_GT(slideOff - slideOn, 0.5f) << slideOn << " " << slideOff;
    EXPECT_GT(yawOff, 0.0f);
    EXPECT_GT(yawOn, 0.0f);
}

TEST_F(Vehicle, AHalfMetreDropLandsUpright)
{
    car().setPosition(car().position() + Vec3(0, 0.5f, 0));
    // The step lets the wheels look for the ground again from the raised position.
    steps(1);
    EXPECT_EQ(vehicle().wheelsOnGround(), 0);
    steps(150);
    EXPECT_GT(car().up().y, 0.999f);
    EXPECT_TRUE(onAllWheels());
    EXPECT_NEAR(car().position().y, 0.68f, 0.03f);
    expectAtRest();
}

TEST_F(Vehicle, ResetAfterARollStandsItBackOnItsWheelsFacingTheSameWay)
{
    car().setPosition(Vec3(3, 2, 5));
    car().setEulerAngles(Vec3(0, 30, 170)); // heading 30°, on its roof
    steps(200);
    // Proves the car is really overturned; otherwise the checks below could pass on one that had
    // rolled back onto its wheels.
    ASSERT_LT(car().up().y, 0.0f);
    vehicle().ResetVehicle();
    // No step in between: the reset itself has to set the car upright.
    EXPECT_GT(car().up().y, 0.9999f);
    // The heading is the angle of the forward vector from +z towards +x, so 30° is the yaw set
    // above. The margin leaves room for what the tumble turned the car.
    EXPECT_NEAR(glm::degrees(std::atan2(car().forward().x, car().forward().z)), 30.0f, 12.0f);
    steps(50);
    EXPECT_TRUE(onAllWheels());
    EXPECT_GT(car().up().y, 0.999f);
    EXPECT_NEAR(car().position().x, 3.0f, 1.5f);
    expectAtRest();
    drive(2, Inputs{0, 1});
    EXPECT_GT(vehicle().forwardSpeed(), 5.0f);
}

TEST_F(Vehicle, WheelRaysSkipTriggersAndTheLayerRaysIgnore)
{
    // the car already stands through its own seat volume and the trigger pad: on the floor
    EXPECT_NEAR(car().position().y, 0.68f, 0.03f);
    // Lays a plank with its top at y = 0.1 under the car, notes the height the car takes (0.68 +
    // 0.1 if the wheels stand on it), then removes it and checks the return to 0.68. Each call
    // thus leaves the car where the next one needs it.
    auto plank = [&](int layer) {
        eng::Object& o = make("Plank", Vec3(0, 0.05f, 0));
        o.setLayer(layer);
        o.addComponent<eng::BoxCollider>().size = Vec3(4, 0.1f, 6);
        steps(100);
        const float y = car().position().y;
        engine->destroy(o); // the car sleeps by now: losing its ground must wake it
        steps(100);
        EXPECT_NEAR(car().position().y, 0.68f, 0.03f);
        return y;
    };
    EXPECT_NEAR(plank(0), 0.78f, 0.03f);                       // stands on it
    EXPECT_NEAR(plank(eng::kIgnoreRaycastLayer), 0.68f, 0.03f);  // its wheels reach through it
}

TEST_F(Vehicle, ABrakedCarHoldsOnASideSlope)
{
    eng::Object& slope = make("Slope", Vec3(40, 0, 0));
    slope.setEulerAngles(Vec3(0, 0, 8)); // falls away to the car's left
    slope.addComponent<eng::BoxCollider>().size = Vec3(12, 1, 12);
    // The slab's top is about 0.5 m up at its centre and a standing car's origin 0.68 m above its
    // ground, so 1.4 starts the car some 0.2 m too high. The equal tilt brings it down on all
    // wheels.
    car().setPosition(Vec3(40, 1.4f, 0));
    car().setEulerAngles(Vec3(0, 0, 8));
    vehicle().brakeInput = 1;
    // A sleeping body would stay put without any grip from the tyres, so sleep is ruled out to let
    // slow creep show.
    body().canSleep = false;
    steps(100);
    const Vec3 before = car().position();
    steps(500); // ten seconds
    EXPECT_LT(glm::length(car().position() - before), 0.01f);
    EXPECT_TRUE(onAllWheels());
}

TEST_F(Vehicle, AParkedCarSleepsAndWakesOnThrottle)
{
    steps(400);
    // Without this the wake-up below would prove nothing.
    ASSERT_TRUE(body().isSleeping());
    drive(1, Inputs{0, 1});
    EXPECT_FALSE(body().isSleeping());
    EXPECT_GT(vehicle().forwardSpeed(), 3.0f);
}

TEST_F(Vehicle, KeepsDrivingWhenItsBodyIsRebuilt)
{
    car().setPosition(Vec3(15, 0.68f, 0)); // clear of the ramp
    steps(20);
    drive(1, Inputs{0, 1});
    const float speed = vehicle().forwardSpeed();
    const eng::BodyId before = body().body();
    // The cabin's collider is part of the car's body, so a new size in the middle of the drive
    // gives a new body with another id. The controller has to carry on with that one, and the car
    // must keep its speed.
    at("/Car/Cabin").getComponent<eng::BoxCollider>()->size = Vec3(1.6f, 0.6f, 2.2f);
    drive(1, Inputs{0, 1});
    EXPECT_NE(body().body(), before);
    EXPECT_GT(vehicle().forwardSpeed(), speed + 2.0f);
    EXPECT_TRUE(onAllWheels());

    // Switched off for five steps and on again, the car must still pull away on all its wheels.
    car().setActive(false);
    steps(5);
    car().setActive(true);
    drive(1, Inputs{0, 1});
    EXPECT_GT(vehicle().forwardSpeed(), 5.0f);
    EXPECT_TRUE(onAllWheels());
}

TEST_F(Vehicle, TheSameInputsGiveTheSamePosesBitForBit)
{
    auto run = [&] {
        std::vector<Vec3> trace;
        for (int i = 0; i < 400; ++i) {
            const float t = static_cast<float>(i) * kStep;
            // Mixes the controls: the steering swings throughout, the handbrake is on between 4
            // and 5 s, the throttle reverses from 6 s, and half brake joins it after 7 s.
            apply(Inputs{std::sin(t), t < 6 ? 1.0f : -0.5f, t > 7 ? 0.5f : 0.0f, t > 4 && t < 5 ? 1.0f : 0.0f});
            steps(1);
            trace.push_back(car().position());
            trace.push_back(eng::eulerFromQuat(car().rotation()));
            trace.push_back(at("/Car/WheelRL").position());
        }
        return trace;
    };
    const std::vector<Vec3> first = run();
    // A new engine and scene, so that nothing from the first run can reach the second.
    freshEngine();
    load();
    const std::vector<Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared exactly, without tolerance. Each step adds three entries, so a printed index of
        // 301 means step 100, and its remainder of 1 the rotation.
        ASSERT_EQ(first[i], second[i]) << i;
    }
}

TEST_F(Vehicle, TheFastestVehicleOwnsTheSpeedKey)
{
    // a parked second car must not hide the driven one's speed
    eng::Object& parked = make("Parked", Vec3(10, 0.62f, 0));
    parked.addComponent<eng::BoxCollider>().size = Vec3(1.8f, 0.6f, 4.2f);
    parked.addComponent<eng::Rigidbody>().mass = 1000;
    for (const Vec3& p : {Vec3(-0.8f, -0.1f, 1.35f), Vec3(0.8f, -0.1f, 1.35f), Vec3(-0.8f, -0.1f, -1.35f), Vec3(0.8f, -0.1f, -1.35f)}) {
        eng::Object& w = engine->createObject("Wheel");
        w.setParent(&parked, false);
        w.setLocalPosition(p);
        w.addComponent<eng::VehicleWheel>();
    }
    // apply() writes to the fixture's car alone, so this brake stays on throughout.
    parked.addComponent<eng::VehicleController>().brakeInput = 1;
    steps(20);
    drive(1, Inputs{0, 1});
    EXPECT_GT(vehicle().forwardSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(engine->store().getFloat("BusSpeed"), vehicle().forwardSpeed());
    // The two speeds have to differ, or the key could not tell which vehicle it came from.
    EXPECT_NEAR(parked.getComponent<eng::VehicleController>()->forwardSpeed(), 0.0f, 0.05f);
}

} // namespace

namespace {

// Puts a camera 5 m up and 20 m back from the origin and gives it the settled car as its target.
class VehicleCamera : public Vehicle {
protected:
    VehicleCamera()
    {
        eng::Object& o = make("Camera", Vec3(0, 5, -20));
        camera = &o.addComponent<eng::VehicleCameraController>();
        camera->target.set(&car());
    }

    eng::Object& view() { return camera->object(); }

    eng::VehicleCameraController* camera = nullptr;
};

TEST_F(VehicleCamera, TheButtonCyclesTheFourViews)
{
    // The button counts down and wraps from 0 to 3, so four presses from the starting mode 1 lead
    // back to it.
    std::vector<int> seen{camera->mode};
    for (int i = 0; i < 4; ++i) {
        camera->CameraButtonClicked();
        seen.push_back(camera->mode);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 3, 2, 1}));

    eng::Object& seat = engine->createObject("Seat");
    seat.setParent(&car(), false);
    seat.setLocalPosition(Vec3(-0.4f, 0.9f, 0.2f));
    camera->fixedViewPoint.set(&seat);
    camera->mode = eng::VehicleCameraController::FixedView;
    drive(1, Inputs{0.5f, 1});
    // Exactly equal: the fixed view takes the seat's pose unsmoothed and after the car has moved,
    // or it would lag behind.
    EXPECT_EQ(view().position(), seat.position());
    EXPECT_EQ(view().rotation(), seat.rotation());
    camera->mode = eng::VehicleCameraController::FrontView; // no front point: at the target
    steps(1);
    EXPECT_EQ(view().position(), car().position());
}

TEST_F(VehicleCamera, FollowsBehindAndAboveSmoothlyAndNeverBelowTheGround)
{
    float worstStep = 0.0f;
    Vec3 last = view().position();
    for (int i = 0; i < 200; ++i) {
        apply(Inputs{i > 100 ? 0.6f : 0.0f, 1});
        // Frames of 1/60 s do not line up with steps of 0.02 s, a rhythm in which a badly smoothed
        // camera would jerk.
        frames(1, 1.0f / 60.0f);
        // The first frame is left out, as it may bring the camera in from its starting place.
        if (i > 0) {
            // the camera moves with the car, never in jumps of its own
            worstStep = std::max(worstStep, glm::length(view().position() - last));
        }
        last = view().position();
    }
    EXPECT_LT(worstStep, 1.0f);
    const Vec3 back = view().position() - car().position();
    // The part of the offset along the direction of travel: below -3 means more than 3 m behind.
    EXPECT_LT(glm::dot(back, glm::normalize(body().velocity())), -3.0f);
    EXPECT_GT(back.y, 1.5f);
    // 0.99 is the cosine of about 8°, the most the view may point away from the car.
    EXPECT_GT(glm::dot(view().forward(), glm::normalize(-back)), 0.99f);

    camera->followHeight = -5; // a zone may ask for a camera below the car
    // Two seconds give the camera time to sink to its limit.
    drive(2, Inputs{0, 0, 1});
    EXPECT_GE(view().position().y, 0.5f - 1e-3f);
}

TEST_F(VehicleCamera, TakesAVehiclesViewConfiguration)
{
    eng::Object& look = engine->createObject("Look");
    look.setParent(&car(), false);
    auto& config = car().addComponent<eng::VehicleViewConfig>();
    config.lookAtPoint.set(&look);
    config.viewDistance = 9;
    config.viewHeight = 4;
    config.viewMinDistance = 2;
    camera->viewVehicle(car());
    EXPECT_EQ(camera->target.get(), &look);
    EXPECT_EQ(camera->followDistance, 9.0f);
    // One configured distance sets both the following and the orbiting view.
    EXPECT_EQ(camera->orbitDistance, 9.0f);
    EXPECT_EQ(camera->followHeight, 4.0f);
    EXPECT_EQ(camera->orbitMinDistance, 2.0f);
    EXPECT_EQ(camera->fixedViewPoint.get(), nullptr);
    // Without the reset the camera could still be gliding towards its new place after a single
    // step.
    camera->ResetSmoothFollow();
    steps(1);
    EXPECT_NEAR(view().position().y - look.position().y, 4.0f, 0.05f);
    // The 9 m are measured along the ground; with the 4 m of height the camera is about 9.85 m
    // away.
    EXPECT_NEAR(glm::length(Vec3(view().position().x, 0, view().position().z) - Vec3(look.position().x, 0, look.position().z)), 9.0f, 0.05f);

    eng::Object& plain = make("Plain", Vec3(5, 0, 5));
    camera->viewVehicle(plain); // without one only the target changes
    EXPECT_EQ(camera->target.get(), &plain);
    EXPECT_EQ(camera->followDistance, 9.0f);
}

TEST_F(VehicleCamera, FollowsAWalkingFigureThatHasNoBody)
{
    eng::Object& walker = make("Walker", Vec3(20, 1, 0));
    walker.setEulerAngles(Vec3(0, 60, 0)); // facing half right of where it walks
    camera->target.set(&walker);
    camera->ResetSmoothFollow();
    for (int i = 0; i < 180; ++i) {
        // This is 3 m/s, or 9 m over the whole walk. With no body there is no velocity to read, so
        // the direction has to come from the change of position.
        walker.setPosition(walker.position() + Vec3(3.0f / 60.0f, 0, 0)); // walking along +x
        frames(1, 1.0f / 60.0f);
    }
    const Vec3 back = view().position() - walker.position();
    EXPECT_LT(back.x, -4.0f);
    EXPECT_GT(back.y, 1.5f);
}

} // namespace

namespace {

// The fixture car with an engine loop and a skid loop under a VehicleSound.
class VehicleSounds : public Vehicle {
protected:
    VehicleSounds()
    {
        // The audio system joins the engine before the sources are made. The engine loop plays
        // from the start, while the skid loop is left silent for VehicleSound to start.
        engine->addSystem(std::make_unique<eng::AudioSystem>());
        sound = &car().addComponent<eng::VehicleSound>();
        sound->engineSound.set(&source("EngineSound", "engine", true));
        sound->skidSound.set(&source("SkidSound", "skid", false));
    }

    eng::AudioSource& source(const std::string& name, const std::string& clip, bool playing)
    {
        eng::Object& o = engine->createObject(name);
        o.setParent(&car(), false);
        auto& s = o.addComponent<eng::AudioSource>();
        s.loop = true;
        s.setClip(eng::AudioClipRef{clip});
        if (playing) {
            s.play();
        }
        return s;
    }

    eng::AudioSource& engineSound() { return *sound->engineSound; }
    eng::AudioSource& skidSound() { return *sound->skidSound; }

    eng::VehicleSound* sound = nullptr;
};

TEST_F(VehicleSounds, TheEnginesPitchAndVolumeRiseWithTheSpeedUpToTheTopSpeed)
{
    steps(1);
    EXPECT_NEAR(engineSound().pitch, sound->idlePitch, 1e-3f);
    EXPECT_NEAR(engineSound().volume, sound->idleVolume, 1e-3f);
    // Puts the halfway point at 10 m/s, where the pitch should lie midway between idle and top.
    // The margin covers the little the car is faster by then.
    sound->topSpeed = 20.0f;
    driveUntil(10, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 10.0f; });
    steps(1);
    const float half = (sound->idlePitch + sound->topPitch) / 2;
    EXPECT_NEAR(engineSound().pitch, half, 0.1f);
    EXPECT_GT(engineSound().volume, sound->idleVolume);
    EXPECT_LT(engineSound().volume, sound->topVolume);
    // This is 2 m/s beyond the top speed, where pitch and volume must stay at their top values.
    driveUntil(10, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 22.0f; });
    steps(1);
    EXPECT_FLOAT_EQ(engineSound().pitch, sound->topPitch);
    EXPECT_FLOAT_EQ(engineSound().volume, sound->topVolume);
    EXPECT_TRUE(engineSound().isPlaying());
}

TEST_F(VehicleSounds, TheTyresSkidOnlyWhileTheCarSlidesSideways)
{
    driveUntil(10, [] { return Inputs{0, 1}; }, [&] { return vehicle().forwardSpeed() >= 15.0f; });
    EXPECT_FALSE(skidSound().isPlaying()) << "driving straight";
    drive(0.6f, Inputs{1, 0, 0, 1});
    EXPECT_TRUE(skidSound().isPlaying()) << "handbrake turn";
    drive(6, Inputs{0, 0, 1, 0});
    EXPECT_FALSE(skidSound().isPlaying()) << "braked to a stop";
    // One start for the whole slide; a loop started again at each sliding step would count more.
    EXPECT_EQ(skidSound().playCount(), 1);
}

} // namespace
