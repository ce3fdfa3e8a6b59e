/*
 * Drives a car on raycast wheels from steering, throttle and brake inputs. While enabled, it has
 * an action in the physics world that calls stepVehicle on each physics step. That method turns
 * the inputs into forces per wheel, steps the RaycastVehicle and copies the results to the wheel
 * components; lateUpdate then poses the wheel objects from them. The RaycastVehicle is built on
 * the first step that finds an enabled dynamic body, and dropped when that body goes. Wheel
 * mounts, simulated wheels, live_ and placed_ share one index, so their order must stay the same.
 */
#include "engine/vehicle/VehicleController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Store.h"
#include "engine/vehicle/RaycastVehicle.h"
#include "engine/vehicle/VehicleRaycaster.h"
#include "engine/vehicle/VehicleWheel.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr float kRollingResistance = 150.0f;   // newtons per wheel, coasting
constexpr float kSteerNarrowingSpeed = 10.0f;  // at this speed the steering reaches half its lock
constexpr float kSteerTime = 0.15f;            // seconds from straight to full lock
constexpr float kReverseShare = 1.0f / 3.0f;   // top speed backwards, of topSpeed
constexpr float kSkidding = 0.8f;              // a wheel skids below this share of its side grip
constexpr float kTractionLimit = 1.6f;         // drive force cap, of grip × load, with traction control
constexpr float kPowerSlide = 0.4f;            // grip of driven wheels under power without it
constexpr float kHandbrakeGrip = 0.5f;         // grip of handbraked wheels at full handbrake
constexpr float kMaxSuspensionPerKg = 20.0f;   // newtons of suspension force per kg of vehicle
constexpr float kAgainstTravel = 1.0f;         // m/s; throttle against a faster travel brakes
constexpr float kGravity = 9.81f;
constexpr float kHoldSpeed = 1.0f;             // m/s; below it a braked car holds its place

// NaN and infinity become 0, since std::clamp would let a NaN through into the forces. Zero lies
// inside the ranges used here.
float clampInput(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Speed cap of the drive: full force at rest, none at the top speed.
float driveShare(float speed, float top)
{
    // Without a positive top speed there is no cap, and a car moving against the drive gets the
    // full force.
    if (!(top > 0.0f) || speed <= 0.0f) {
        return 1.0f;
    }
    const float x = speed / top;
    // The force falls with the square of the speed: half the top speed leaves 0.75 of it, and
    // anything beyond the top leaves none.
    return std::max(0.0f, 1.0f - x * x);
}

// The store key takes, per engine and physics step, the fastest vehicle's speed: parked vehicles
// stand still and must not hide the driven one.
struct SpeedWrite {
    const Engine* engine = nullptr;
    double time = -1.0;
    float speed = 0.0f;
};
// Shared by the controllers of the whole process, which is why the engine is part of the record.
SpeedWrite lastWrite;

// Walks depth first, and the order of its visits becomes the wheel index. A child with its own
// Rigidbody ends the walk there, because wheels below it belong to that body. The top object is
// exempt from that test, as it carries the vehicle's own Rigidbody, and its own wheel components
// are not visited.
template <class Visit>
void visitWheels(const Object& o, bool top, Visit visit)
{
    if ((!top && o.getComponent<Rigidbody>()) || !o.activeInHierarchy()) {
        return;
    }
    if (!top) {
        for (VehicleWheel* w : o.getComponents<VehicleWheel>()) {
            visit(*w);
        }
    }
    for (const Object* child : o.children()) {
        visitWheels(*child, false, visit);
    }
}

} // namespace

// Steps its vehicle inside the world's step, after the bodies have moved.
class VehicleController::Action : public btActionInterface {
public:
    explicit Action(VehicleController& owner) : owner_(owner) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { owner_.stepVehicle(dt); }
    void debugDraw(btIDebugDraw*) override {}

private:
    VehicleController& owner_;
};

void VehicleController::reflect(TypeBuilder<VehicleController>& t)
{
    t.field("steerInput", &VehicleController::steerInput)
        .field("throttleInput", &VehicleController::throttleInput)
        .field("brakeInput", &VehicleController::brakeInput)
        .field("handbrakeInput", &VehicleController::handbrakeInput)
        .field("tractionControl", &VehicleController::tractionControl)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("motorForce", &VehicleController::motorForce)
        .field("brakeForce", &VehicleController::brakeForce)
        .field("handbrakeForce", &VehicleController::handbrakeForce)
        .field("topSpeed", &VehicleController::topSpeed)
        .state("forwardSpeed", &VehicleController::forwardSpeed_)
        .op("ResetVehicle", &VehicleController::ResetVehicle);
}

VehicleController::VehicleController() = default;

// Defined here because Action is complete only in this source, and destroying action_ needs the
// complete type.
VehicleController::~VehicleController() = default;

Rigidbody* VehicleController::rigidbody() const
{
    // Components join and leave objects only with a new structure version.
    if (rigidbodyVersion_ != Object::structureVersion()) {
        rigidbody_ = object().getComponent<Rigidbody>();
        rigidbodyVersion_ = Object::structureVersion();
    }
    return rigidbody_;
}

VehicleWheel* VehicleController::wheel(size_t index) const
{
    return index < wheels_.size() ? wheels_[index].wheel.get() : nullptr;
}

int VehicleController::wheelsOnGround() const
{
    int n = 0;
    for (const WheelMount& m : wheels_) {
        const VehicleWheel* w = m.wheel.get();
        n += w && w->isGrounded() ? 1 : 0;
    }
    return n;
}

// Judged by the last step's results. Wheels in the air do not count.
bool VehicleController::skidding() const
{
    for (const WheelMount& m : wheels_) {
        const VehicleWheel* w = m.wheel.get();
        if (w && w->isGrounded() && w->skid() < kSkidding) {
            return true;
        }
    }
    return false;
}

void VehicleController::onEnable()
{
    physics_ = engine().findSystem<Physics>();
    if (!physics_) {
        return;
    }
    // A missing body is reported but does not stop the set-up: stepVehicle looks again on each
    // step, so a Rigidbody added later gets the car driving.
    if (!rigidbody()) {
        engine().log().error("VehicleController on " + object().path() + ": no Rigidbody on the object; it does not drive");
    }
    action_ = std::make_unique<Action>(*this);
    physics_->world().bullet().addAction(action_.get());
}

void VehicleController::onDisable()
{
    // The world holds a bare pointer to the action, so it must be removed before action_ is
    // destroyed. If the engine no longer has this physics system, physics_ may dangle and is not
    // touched.
    if (physics_ && action_ && engine().findSystem<Physics>() == physics_) {
        physics_->world().bullet().removeAction(action_.get());
    }
    dropVehicle();
    action_.reset();
    physics_ = nullptr;
    forwardSpeed_ = 0.0f;
}

void VehicleController::dropVehicle()
{
    // The vehicle refers to the raycaster and so goes first. The emptied chassis_ makes the next
    // usable step build again.
    vehicle_.reset();
    raycaster_.reset();
    chassis_ = {};
}

// Mounts come from the wheels' rest poses, not their present ones, because lateUpdate keeps moving
// the wheel objects. They are stored in the car's frame in world metres: an unrotated car at (10,
// 0, 5) with a wheel resting at (11, 0.3, 6.5) gives (1, 0.3, 1.5).
void VehicleController::collectWheels()
{
    wheels_.clear();
    placed_.clear();
    const Vec3 origin = object().position();
    const Quat inverse = glm::inverse(object().rotation());
    visitWheels(object(), true, [&](VehicleWheel& w) {
        const Object* parent = w.object().parent();
        const Vec3 rest = parent ? parent->transformPoint(w.restPosition_) : w.restPosition_;
        const Quat restRotation = parent ? parent->rotation() * w.restRotation_ : w.restRotation_;
        wheels_.push_back(WheelMount{Handle<VehicleWheel>(&w), inverse * (rest - origin), inverse * restRotation});
    });
}

// Copies the suspension tuning once. stepVehicle refreshes just grip, force, brake and steering,
// so a changed radius or stiffness waits for the next build.
void VehicleController::buildVehicle(BodyId chassis)
{
    dropVehicle();
    PhysicsWorld& world = physics_->world();
    btRigidBody* body = world.bulletBody(chassis);
    collectWheels();
    raycaster_ = std::make_unique<VehicleRaycaster>(world, rigidbody()->family());
    vehicle_ = std::make_unique<RaycastVehicle>(*body, *raycaster_);
    const Vec3 com = world.centerOfMass(chassis);
    for (const WheelMount& m : wheels_) {
        // The handles were collected a moment ago in this same call, so they can be dereferenced
        // without a check.
        const VehicleWheel& w = *m.wheel.get();
        RaycastWheel wheel;
        // Mounts are measured from the object's origin but the simulation works about the centre
        // of mass: a mount at height 0.3 with the centre at -0.2 becomes 0.5.
        wheel.connection = toBt(m.connection - com);
        wheel.radius = std::max(0.01f, w.radius);
        wheel.restLength = std::max(0.0f, w.suspensionRestLength);
        wheel.travel = std::max(0.0f, w.suspensionTravel);
        wheel.stiffness = w.suspensionStiffness;
        wheel.dampingCompression = w.dampingCompression;
        wheel.dampingRelaxation = w.dampingRelaxation;
        wheel.frictionSlip = w.frictionSlip;
        wheel.rollInfluence = w.rollInfluence;
        // The cap applies to each wheel: a 1200 kg car allows 24000 N on one.
        wheel.maxSuspensionForce = kMaxSuspensionPerKg * world.mass(chassis);
        vehicle_->addWheel(wheel);
    }
    vehicle_->resetSuspension();
    chassis_ = chassis;
}

void VehicleController::stepVehicle(float dt)
{
    PhysicsWorld& world = physics_->world();
    const Rigidbody* rb = rigidbody();
    const BodyId id = rb ? rb->body() : BodyId{};
    // A missing, disabled or non-dynamic body loses its vehicle here, so the suspension starts
    // afresh when the body comes back.
    if (!id || !world.isEnabled(id) || world.motionType(id) != MotionType::Dynamic) {
        dropVehicle();
        forwardSpeed_ = 0.0f;
        return;
    }
    if (id != chassis_ || !vehicle_) {
        buildVehicle(id);
    }
    btRigidBody* body = world.bulletBody(id);

    const float steer = clampInput(steerInput, -1.0f, 1.0f);
    const float throttle = clampInput(throttleInput, -1.0f, 1.0f);
    const float brake = clampInput(brakeInput, 0.0f, 1.0f);
    const float handbrake = clampInput(handbrakeInput, 0.0f, 1.0f);
    // The foot brake alone does not wake a sleeping car, as there is no motion for it to stop.
    if ((steer != 0.0f || throttle != 0.0f || handbrake > 0.0f) && !body->isActive()) {
        body->activate(true);
    }

    // Column 2 of the basis is the chassis' +z, so speed is positive forwards and negative in
    // reverse.
    const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
    const float speed = body->getLinearVelocity().dot(forward);

    const float lock = glm::radians(std::max(0.0f, maxSteerAngle));
    // The lock narrows with speed: 30 degrees at rest becomes 15 at 10 m/s and 10 at 20 m/s.
    const float wanted = steer * lock / (1.0f + std::abs(speed) / kSteerNarrowingSpeed);
    // The angle moves at a limited rate, so a key press does not jerk the wheels: with a 30 degree
    // lock and steps of 0.02 s it turns at most 4 degrees a step.
    const float rate = lock / kSteerTime * dt;
    steerAngle_ += std::clamp(wanted - steerAngle_, -rate, rate);

    // Throttle against a travel faster than 1 m/s brakes, and below that it drives. At -3 m/s a
    // throttle of 0.5 adds half the brake force and no drive.
    float drive = 0.0f;
    float braking = brake * brakeForce;
    if (throttle > 0.0f) {
        if (speed < -kAgainstTravel) {
            braking += throttle * brakeForce;
        } else {
            drive = throttle * motorForce * driveShare(speed, topSpeed);
        }
    } else if (throttle < 0.0f) {
        if (speed > kAgainstTravel) {
            // The throttle is negative here, so subtracting it adds braking.
            braking -= throttle * brakeForce;
        } else {
            // The speed is negated to be positive in reverse. A top speed of 30 gives 10
            // backwards, so 5 m/s in reverse keeps 0.75 of the force.
            drive = throttle * motorForce * driveShare(-speed, topSpeed * kReverseShare);
        }
    }
    drive *= 1.0f - brake;

    // Motor and brake forces are totals for the car, split evenly over the wheels that take them.
    // Each division below happens for a wheel that was itself counted, so the divisor is at least
    // 1.
    int driven = 0;
    int braked = 0;
    int handbraked = 0;
    live_.clear();
    for (const WheelMount& m : wheels_) {
        VehicleWheel* w = m.wheel.get();
        // Wheels that are gone keep a null entry, so that later indices still match the simulated
        // wheels.
        live_.push_back(w);
        driven += w && w->driven ? 1 : 0;
        braked += w && w->braked ? 1 : 0;
        handbraked += w && w->handbraked ? 1 : 0;
    }
    std::vector<RaycastWheel>& simulated = vehicle_->wheels();
    for (size_t i = 0; i < simulated.size(); ++i) {
        const VehicleWheel* w = live_[i];
        if (!w) {
            continue;
        }
        RaycastWheel& info = simulated[i];
        float grip = w->frictionSlip;
        float force = w->driven ? drive / static_cast<float>(driven) : 0.0f;
        float hold = kRollingResistance;
        if (w->braked) {
            hold += braking / static_cast<float>(braked);
        }
        if (w->handbraked && handbrake > 0.0f) {
            hold += handbrake * handbrakeForce / static_cast<float>(handbraked);
            // A handbrake at 0.6 leaves 0.7 of the grip, and a full one leaves half, which lets
            // those wheels slide.
            grip *= 1.0f - (1.0f - kHandbrakeGrip) * handbrake;
            force = 0.0f;
        }
        if (force != 0.0f) {
            if (tractionControl) {
                // capped by the grip under the last load, and backed off while the wheel slid
                const float cap = kTractionLimit * w->frictionSlip * info.suspensionForce * info.skid;
                // With a grip of 2, a load of 3000 N and a skid of 0.5, the cap is 1.6 × 2 × 3000
                // × 0.5 = 4800 N.
                force = std::clamp(force, -cap, cap);
            } else {
                // Without traction control the wheel gives up grip whenever it is driven, however
                // small the force.
                grip *= kPowerSlide;
            }
        }
        // Braking beyond the rolling resistance cancels this wheel's drive altogether, so the
        // fading of drive by the brake matters for driven wheels that are not braked.
        if (hold > kRollingResistance) {
            force = 0.0f;
        }
        info.frictionSlip = grip;
        info.engineForce = force;
        // The simulation takes braking as an impulse: 150 N over 0.02 s is 3 newton seconds.
        info.brake = hold * dt;
        info.steering = w->steered ? steerAngle_ : 0.0f;
    }

    vehicle_->step(dt);

    bool groundLost = false;
    int grounded = 0;
    for (size_t i = 0; i < simulated.size(); ++i) {
        const RaycastWheel& info = simulated[i];
        grounded += info.inContact ? 1 : 0;
        VehicleWheel* w = live_[i];
        if (!w) {
            continue;
        }
        // Must come before grounded_ is overwritten, as it still holds the previous step's
        // contact.
        groundLost = groundLost || (w->grounded_ && !info.inContact);
        w->grounded_ = info.inContact;
        w->contactPoint_ = toVec3(info.contactPoint);
        w->suspensionLength_ = info.suspensionLength;
        w->steerAngle_ = info.steering;
        w->rotation_ = info.rotation;
        w->skid_ = info.skid;
    }
    // A car held by its brakes at a crawl does not creep sideways down a slope: its sideways
    // speed and gravity's sideways pull over the coming step are taken out.
    const btVector3 velocity = body->getLinearVelocity();
    // The test for more than zero grounded wheels rules out a car without any, where 0 would equal
    // 0.
    if (throttle == 0.0f && (brake > 0.0f || handbrake > 0.0f) && grounded == static_cast<int>(simulated.size())
        && grounded > 0 && velocity.length() < kHoldSpeed) {
        const btVector3 side = body->getWorldTransform().getBasis().getColumn(0);
        // On a 10 degree side slope gravity pulls about 1.7 m/s² sideways. Taking out 0.034 m/s
        // ahead of a 0.02 s step lets that pull bring the car back to rest.
        const float lateral = velocity.dot(side) + body->getGravity().dot(side) * dt;
        body->setLinearVelocity(velocity - side * lateral);
    }
    // A sleeping car whose ground went away falls.
    if (groundLost && !body->isActive()) {
        body->activate(true);
    }
    // Read again, because the wheels' impulses and the hold above have changed the velocity since
    // the start of the step.
    forwardSpeed_ = body->getLinearVelocity().dot(body->getWorldTransform().getBasis().getColumn(2));
    writeSpeed();
}

void VehicleController::writeSpeed()
{
    Engine& e = engine();
    const double time = e.clock().fixedTime;
    // The record is this step's only while the key still holds what it wrote.
    const bool thisStep = lastWrite.engine == &e && lastWrite.time == time
        && e.store().getFloat("BusSpeed", std::nanf("")) == lastWrite.speed;
    // Sizes are compared but the signed speed is stored, so a car reversing at -8 replaces one
    // going forwards at 5. An absent key reads as NaN, which equals nothing, so this step's value
    // is then written in any case.
    if (thisStep && std::abs(forwardSpeed_) <= std::abs(lastWrite.speed)) {
        return;
    }
    lastWrite = {&e, time, forwardSpeed_};
    e.store().setFloat("BusSpeed", forwardSpeed_);
}

// The height of the car's origin above level ground with its springs settled, taken from the wheel
// that needs the most room.
float VehicleController::rideHeight() const
{
    float height = 0.0f;
    bool any = false;
    const float wheels = static_cast<float>(std::max<size_t>(wheels_.size(), 1));
    for (const WheelMount& m : wheels_) {
        if (const VehicleWheel* w = m.wheel.get()) {
            // the springs' sag under the vehicle's weight shared by its wheels
            const float sag = w->suspensionStiffness > 0.0f ? kGravity / (wheels * w->suspensionStiffness) : 0.0f;
            // Stiffness is per kg, so the mass drops out of the sag. Four wheels of stiffness 25
            // sag 0.098 m; with rest length 0.35, radius 0.33 and a mount at 0.3 the height comes
            // to 0.28 m.
            const float spring = std::max(0.0f, w->suspensionRestLength - std::min(sag, w->suspensionTravel));
            height = std::max(height, spring + w->radius - m.connection.y);
            any = true;
        }
    }
    return any ? height : 0.5f;
}

// Sets the car upright and still on the ground below it, keeping its heading. The object is posed
// even without physics or a body; the rest needs both.
void VehicleController::ResetVehicle()
{
    Object& o = object();
    Vec3 heading = o.forward();
    heading.y = 0.0f;
    // A car standing on its tail has no level heading. Its roof then faces backwards, so the
    // opposite of up gives the direction it had.
    if (glm::length(heading) < 1e-3f) {
        heading = -o.up();
        heading.y = 0.0f;
    }
    const float yaw = glm::length(heading) < 1e-3f ? 0.0f : std::atan2(heading.x, heading.z);
    const Quat upright = glm::angleAxis(yaw, axis::up);
    Vec3 position = o.position();
    if (physics_) {
        // Before the first step no mounts have been collected, and rideHeight would fall back to
        // its fixed value.
        if (wheels_.empty()) {
            collectWheels();
        }
        const Rigidbody* rb = rigidbody();
        VehicleRaycaster ray(physics_->world(), rb ? rb->family() : 0);
        btVehicleRaycaster::btVehicleRaycasterResult hit;
        // Starting 3 m up finds the ground for a car that has sunk into it. Without a hit within
        // 50 m below, the height stays as it was.
        if (ray.castRay(toBt(position + axis::up * 3.0f), toBt(position - axis::up * 50.0f), hit)) {
            position.y = hit.m_hitPointInWorld.y() + rideHeight();
        }
    }
    o.setPosition(position);
    o.setRotation(upright);
    steerAngle_ = 0.0f;
    forwardSpeed_ = 0.0f;
    Rigidbody* rb = rigidbody();
    if (!physics_ || !rb || !rb->body()) {
        return;
    }
    PhysicsWorld& world = physics_->world();
    const BodyId id = rb->body();
    // The body gets the same pose as the object, so the two agree before the next step.
    world.setPose(id, position, upright);
    world.setVelocity(id, Vec3(0.0f));
    world.setAngularVelocity(id, Vec3(0.0f));
    if (btRigidBody* body = world.bulletBody(id)) {
        body->clearForces();
    }
    // A vehicle built for another body is left alone, since the next step replaces it.
    if (vehicle_ && id == chassis_) {
        vehicle_->resetSuspension();
        for (RaycastWheel& w : vehicle_->wheels()) {
            w.rotation = 0.0f;
            w.deltaRotation = 0.0f;
            w.inContact = false;
        }
    }
}

void VehicleController::lateUpdate()
{
    if (!vehicle_) {
        return;
    }
    const Vec3 origin = object().position();
    const Quat rotation = object().rotation();
    // Under a car of unit scale the car's frame is the one the wheels are worked out in.
    bool unscaled = true;
    // One scaled ancestor is enough to rule out the local path, because centre is in world metres
    // and a parent's scale would stretch it.
    for (const Object* o = &object(); o && unscaled; o = o->parent()) {
        unscaled = o->localScale() == Vec3(1.0f);
    }
    placed_.resize(wheels_.size());
    const std::vector<RaycastWheel>& simulated = vehicle_->wheels();
    for (size_t i = 0; i < simulated.size(); ++i) {
        const WheelMount& m = wheels_[i];
        VehicleWheel* w = m.wheel.get();
        if (!w) {
            continue;
        }
        const RaycastWheel& info = simulated[i];
        const WheelInputs inputs{origin, rotation, info.suspensionLength, info.steering, info.rotation};
        WheelPlaced& last = placed_[i];
        if (samePlacement(last, w->object(), inputs)) {
            continue;
        }
        // The wheel hangs below its mount by the spring's length: a mount at 0.3 with 0.25 of
        // suspension puts the centre at 0.05.
        const Vec3 centre = m.connection - axis::up * inputs.suspension;
        // The steering of most frames is the last frame's: its turn is not worked out again.
        if (!last.steered || std::memcmp(&last.inputs.steering, &inputs.steering, sizeof inputs.steering) != 0) {
            last.steer = glm::angleAxis(inputs.steering, axis::up);
            last.steered = true;
        }
        // Applied from right to left: the rest rotation, the roll about the axle, then the
        // steering. With the last two swapped, a steered wheel would roll about the car's axle
        // line and wobble.
        const Quat turn = last.steer * glm::angleAxis(inputs.turn, axis::right) * m.rotation;
        Object& picture = w->object();
        // Local values fit direct children of the car; a wheel deeper in the hierarchy is placed
        // through its world pose.
        if (unscaled && picture.parent() == &object()) {
            picture.setLocalPosition(centre);
            picture.setLocalRotation(turn);
        } else {
            picture.setPosition(origin + rotation * centre);
            picture.setRotation(rotation * turn);
        }
        last.structure = Object::structureVersion();
        last.inputs = inputs;
        // Read after the pose is written, so the next frame compares against the wheel as this one
        // left it.
        last.world = picture.worldVersion();
    }
}

// A wheel is left alone if the structure, its inputs and its own world version are unchanged, so
// one moved by other code is placed again. The inputs are compared as raw bytes, so WheelInputs
// must stay free of padding; 0 and -0 count as different, which costs just one extra placement.
bool VehicleController::samePlacement(const WheelPlaced& last, const Object& wheel, const WheelInputs& inputs)
{
    return last.structure == Object::structureVersion() && std::memcmp(&last.inputs, &inputs, sizeof inputs) == 0
        && wheel.worldVersion() == last.world;
}

} // namespace eng
