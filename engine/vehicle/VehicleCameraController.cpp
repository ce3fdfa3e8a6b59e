/*
 * Places the camera's object from a target's pose in lateUpdate, once the mode has picked a view.
 * The two fixed views copy a view point's pose whole. The follow and orbit views work out a wished
 * place, cut it short where something blocks the line from the target, lift it off the ground and
 * then look at the target. While reset_ is raised these two snap into position instead of
 * continuing from their stored angles and height. A change of mode raises it, and the end of a
 * lateUpdate that has a target clears it.
 */
#include "engine/vehicle/VehicleCameraController.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleViewConfig.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kHeightDamping = 2.0f;     // per second
constexpr float kTravelSpeed = 2.0f;       // m/s of travel before the follow turns with it
constexpr float kWallMargin = 0.3f;
constexpr float kGroundClearance = 0.5f;
constexpr float kOrbitDegreesPerAxis = 3.0f;
constexpr float kOrbitMaxPitch = 80.0f;

// The share of the remaining gap to close in this frame. Being exponential, two half steps close
// as much as one whole step: damping 3 over 0.1 s gives 1 - e^-0.3, about 0.26. Negative damping
// counts as zero and leaves the value where it is.
float ease(float damping, float dt) { return 1.0f - std::exp(-std::max(0.0f, damping) * dt); }

// Brings an angle into -pi up to pi. fmod keeps the sign of its input, so a negative remainder
// needs a full turn added: -3.5 becomes -0.36, then 5.92, and comes out as 2.78.
float wrapAngle(float radians)
{
    const float tau = 2.0f * glm::pi<float>();
    radians = std::fmod(radians + glm::pi<float>(), tau);
    return (radians < 0.0f ? radians + tau : radians) - glm::pi<float>();
}

// Zero along +z and growing towards +x, the convention follow relies on when it turns yaw_ back
// into a direction.
float yawOf(const Vec3& v) { return std::atan2(v.x, v.z); }

Object* pointOr(const Ref<Object>& point, Object* fallback) { return point ? point.get() : fallback; }

} // namespace

void VehicleCameraController::reflect(TypeBuilder<VehicleCameraController>& t)
{
    t.field("target", &VehicleCameraController::target)
        .field("fixedViewPoint", &VehicleCameraController::fixedViewPoint)
        .field("frontViewPoint", &VehicleCameraController::frontViewPoint)
        .field("mode", &VehicleCameraController::mode)
        .field("followDistance", &VehicleCameraController::followDistance)
        .field("followHeight", &VehicleCameraController::followHeight)
        .field("followRotationDamping", &VehicleCameraController::followRotationDamping)
        .field("followVelocity", &VehicleCameraController::followVelocity)
        .field("orbitDistance", &VehicleCameraController::orbitDistance)
        .field("orbitMinDistance", &VehicleCameraController::orbitMinDistance)
        .field("orbitMinVerticalAngle", &VehicleCameraController::orbitMinVerticalAngle)
        .op("CameraButtonClicked", &VehicleCameraController::CameraButtonClicked)
        .op("ResetSmoothFollow", &VehicleCameraController::ResetSmoothFollow);
}

void VehicleCameraController::CameraButtonClicked()
{
    switch (mode) {
    case FixedView: mode = FrontView; break;
    case SmoothFollow: mode = FixedView; break;
    case Orbit: mode = SmoothFollow; break;
    // mode is a plain int, so a value outside the enum also lands here and joins the cycle at
    // orbit.
    default: mode = Orbit; break;
    }
}

void VehicleCameraController::ResetSmoothFollow() { reset_ = true; }

void VehicleCameraController::viewVehicle(Object& vehicle)
{
    const VehicleViewConfig* view = vehicle.getComponent<VehicleViewConfig>();
    if (!view) {
        target.set(&vehicle);
        return;
    }
    // The look-at point becomes the target itself, so distances, heights and the search for the
    // own body start from it, not from the vehicle's origin.
    target.set(pointOr(view->lookAtPoint, &vehicle));
    fixedViewPoint.set(view->driverViewPoint.get());
    frontViewPoint.set(view->frontViewPoint.get());
    followDistance = view->viewDistance;
    followHeight = view->viewHeight;
    followRotationDamping = view->viewDamping;
    orbitDistance = view->viewDistance;
    orbitMinDistance = view->viewMinDistance;
    orbitMinVerticalAngle = view->viewMinHeight;
}

Vec3 VehicleCameraController::travelOf(const Object& t, float dt) const
{
    if (const Rigidbody* rb = ownBody(t); rb && rb->body()) {
        return rb->velocity();
    }
    // Without a body, speed is the distance moved since the last lateUpdate: 0.05 m in 0.02 s
    // reads as 2.5 m/s. The object must be the same one as then, or a switch of target would read
    // as a huge speed.
    return lastTargetObject_ == &t && dt > 0.0f ? (t.position() - lastTarget_) / dt : Vec3(0.0f);
}

const Rigidbody* VehicleCameraController::ownBody(const Object& t) const
{
    // A null result is kept too, so a target without a body is not searched again until the
    // structure changes.
    if (ownFor_ != &t || ownVersion_ != Object::structureVersion()) {
        own_ = t.getComponentInParent<Rigidbody>();
        ownFor_ = &t;
        ownVersion_ = Object::structureVersion();
    }
    return own_;
}

Vec3 VehicleCameraController::unblocked(const Object& t, const Vec3& from, const Vec3& to, float margin) const
{
    if (!physics_) {
        physics_ = engine().findSystem<Physics>();
    }
    Physics* physics = physics_;
    const Vec3 way = to - from;
    const float length = glm::length(way);
    // Written as a negated comparison so that a NaN length also returns here, before the division.
    if (!physics || !(length > 1e-4f)) {
        return to;
    }
    const Vec3 dir = way / length;
    const Rigidbody* own = ownBody(t);
    // Skips the target's own colliders, which the line may pass through.
    const auto mine = [&](uint64_t user) {
        const Collider* c = Collider::fromUserValue(user);
        // The second test covers a target that has a collider but no rigid body. A hit that
        // belongs to no Collider still blocks the line.
        return c && ((own && c->attachedRigidbody() == own) || &c->object() == &t);
    };
    const auto hit = physics->world().raycast(from, dir, length, kDefaultQueryMask, QueryTriggers::Ignore, mine);
    if (!hit) {
        return to;
    }
    // The margin never pushes the result behind the start: a hit at 0.2 m with a margin of 0.3 m
    // gives the start itself.
    return from + dir * std::max(0.0f, hit->distance - margin);
}

Vec3 VehicleCameraController::aboveGround(const Object& t, const Vec3& at, const Vec3& point, float clearance) const
{
    // Starting a metre above the higher of point and target finds the ground even when the point
    // has sunk below it. With the point at 2 m, the target at 0 and a clearance of 0.5, the ray
    // runs from 3 m down to 0.5 m; ground at 1.8 m lifts the point to 2.3 m.
    const Vec3 top(point.x, std::max(point.y, at.y) + 1.0f, point.z);
    // Ground further down than the clearance leaves the point as it is: the ray stops a metre below.
    const Vec3 bottom(point.x, std::max(point.y - clearance - 1.0f, top.y - 100.0f), point.z);
    const Vec3 ground = unblocked(t, top, bottom, 0.0f);
    return Vec3(point.x, std::max(point.y, ground.y + clearance), point.z);
}

void VehicleCameraController::follow(const Object& t, float dt)
{
    const Vec3 at = t.position();
    Vec3 facing = t.forward();
    facing.y = 0.0f;
    Vec3 travel = travelOf(t, dt);
    travel.y = 0.0f;
    // Slow travel has no steady direction, and in reverse the camera would swing round to the
    // front, so both keep the heading.
    if (followVelocity && glm::length(travel) > kTravelSpeed && glm::dot(travel, facing) > 0.0f) {
        facing = travel;
    }
    // A target pointing straight up or down has no level heading, so the last yaw stays.
    const float wanted = glm::length(facing) > 1e-4f ? yawOf(facing) : yaw_;
    if (reset_) {
        yaw_ = wanted;
        height_ = at.y + followHeight;
    } else {
        // The inner wrap takes the short way round: from 3.0 to -3.0 radians it turns 0.28
        // forwards, not 6 back.
        yaw_ = wrapAngle(yaw_ + wrapAngle(wanted - yaw_) * ease(followRotationDamping, dt));
        height_ += (at.y + followHeight - height_) * ease(kHeightDamping, dt);
    }
    const Vec3 behind(-std::sin(yaw_), 0.0f, -std::cos(yaw_));
    Vec3 place = at + behind * std::max(0.0f, followDistance);
    place.y = height_;
    const Vec3 eye = at + axis::up * 1.0f;
    place = aboveGround(t, at, unblocked(t, eye, place, kWallMargin), kGroundClearance);
    // Easing goes on from where walls and ground left the camera, not from the height it had
    // wished for.
    height_ = place.y;
    object().setPosition(place);
    if (glm::length(at - place) > 1e-4f) {
        object().lookAt(at);
    }
}

void VehicleCameraController::orbit(const Object& t)
{
    if (reset_) {
        orbitYaw_ = glm::degrees(yawOf(t.forward()));
        orbitPitch_ = std::max(20.0f, orbitMinVerticalAngle);
    }
    if (const Input* input = engine().findSystem<Input>()) {
        orbitYaw_ += input->getAxis("Mouse X") * kOrbitDegreesPerAxis;
        orbitPitch_ -= input->getAxis("Mouse Y") * kOrbitDegreesPerAxis;
    }
    // std::clamp needs its low bound no higher than its high one, hence the min for a configured
    // angle above 80 degrees.
    orbitPitch_ = std::clamp(orbitPitch_, std::min(orbitMinVerticalAngle, kOrbitMaxPitch), kOrbitMaxPitch);
    const Vec3 at = t.position();
    const Quat turn = quatFromEuler(Vec3(orbitPitch_, orbitYaw_, 0.0f));
    const Vec3 dir = turn * -axis::forward;
    const float far = std::max(orbitDistance, orbitMinDistance);
    Vec3 place = unblocked(t, at, at + dir * far, kWallMargin);
    // The minimum distance wins over an obstacle: a wall 2 m away leaves 1.7 m, under a minimum of
    // 3, so the camera goes out to 3 m.
    if (glm::length(place - at) < orbitMinDistance) {
        place = at + dir * orbitMinDistance;
    }
    place = aboveGround(t, at, place, kGroundClearance);
    object().setPosition(place);
    if (glm::length(at - place) > 1e-4f) {
        object().lookAt(at);
    }
}

void VehicleCameraController::lateUpdate()
{
    Object* t = target.get();
    if (!t) {
        return;
    }
    // lastMode_ starts at -1, which matches no mode, so the first frame with a target counts as a
    // change as well.
    if (mode != lastMode_) {
        ResetSmoothFollow();
        lastMode_ = mode;
    }
    const float dt = engine().deltaTime();
    switch (mode) {
    case FixedView:
    case FrontView: {
        const Object* point = pointOr(mode == FixedView ? fixedViewPoint : frontViewPoint, t);
        object().setPosition(point->position());
        object().setRotation(point->rotation());
        break;
    }
    case Orbit: orbit(*t); break;
    default: follow(*t, dt); break;
    }
    reset_ = false;
    // Stored after the view has run, because travelOf needs the previous frame's position while
    // follow works.
    lastTarget_ = t->position();
    lastTargetObject_ = t;
}

} // namespace eng
