#include "engine/vehicle/RaycastVehicle.h"

#include "engine/vehicle/VehicleRaycaster.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kSideDamping = 0.2f;      // share of the sideways speed a step's side impulse takes out
constexpr float kForwardShare = 0.5f;     // weight of the drive and brake impulse against the grip
constexpr float kSteepRay = -0.1f;        // ray cosines on the ground above it are clipped
constexpr float kAirborneSpinKeep = 0.99f;  // a wheel in the air keeps this share of its roll a step

btVector3 column(const btMatrix3x3& basis, int i) { return btVector3(basis[0][i], basis[1][i], basis[2][i]); }

} // namespace

RaycastVehicle::RaycastVehicle(btRigidBody& chassis, VehicleRaycaster& raycaster)
    : chassis_(chassis)
    , raycaster_(raycaster)
{
}

RaycastWheel& RaycastVehicle::addWheel(const RaycastWheel& wheel)
{
    wheels_.push_back(wheel);
    turns_.resize(wheels_.size());
    axle_.resize(wheels_.size());
    heading_.resize(wheels_.size());
    velocity_.resize(wheels_.size());
    sideImpulse_.resize(wheels_.size());
    forwardImpulse_.resize(wheels_.size());
    const btTransform& pose = chassis_.getCenterOfMassTransform();
    RaycastWheel& added = wheels_.back();
    added.hardPoint = pose(added.connection);
    added.contactNormal = column(pose.getBasis(), 1);
    return added;
}

void RaycastVehicle::resetSuspension()
{
    const btVector3 up = column(chassis_.getCenterOfMassTransform().getBasis(), 1);
    for (RaycastWheel& w : wheels_) {
        w.suspensionLength = w.restLength;
        w.relativeVelocity = 0.0f;
        w.contactNormal = up;
        w.clippedInvContactDot = 1.0f;
    }
}

void RaycastVehicle::castWheel(RaycastWheel& w, const btVector3& down)
{
    const btTransform& pose = chassis_.getCenterOfMassTransform();
    w.hardPoint = pose(w.connection);
    const float length = w.restLength + w.radius;
    const btVector3 to = w.hardPoint + down * length;
    w.contactPoint = to;
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    w.inContact = raycaster_.castRay(w.hardPoint, to, hit) != nullptr;
    if (!w.inContact) {
        w.suspensionLength = w.restLength;
        w.relativeVelocity = 0.0f;
        w.contactNormal = -down;
        w.clippedInvContactDot = 1.0f;
        return;
    }
    w.contactNormal = hit.m_hitNormalInWorld;
    w.suspensionLength = std::clamp(hit.m_distFraction * length - w.radius, w.restLength - w.travel, w.restLength + w.travel);
    w.contactPoint = hit.m_hitPointInWorld;
    const float denominator = w.contactNormal.dot(down);
    if (denominator >= kSteepRay) {
        w.relativeVelocity = 0.0f;
        w.clippedInvContactDot = 1.0f / -kSteepRay;
        return;
    }
    const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.contactPoint - chassis_.getCenterOfMassPosition());
    const float inv = -1.0f / denominator;
    w.relativeVelocity = w.contactNormal.dot(velocity) * inv;
    w.clippedInvContactDot = inv;
}

void RaycastVehicle::updateSuspension()
{
    const float mass = 1.0f / chassis_.getInvMass();
    for (RaycastWheel& w : wheels_) {
        if (!w.inContact) {
            w.suspensionForce = 0.0f;
            continue;
        }
        float force = w.stiffness * (w.restLength - w.suspensionLength) * w.clippedInvContactDot;
        force -= (w.relativeVelocity < 0.0f ? w.dampingCompression : w.dampingRelaxation) * w.relativeVelocity;
        w.suspensionForce = std::max(0.0f, force * mass);
    }
}

void RaycastVehicle::updateFriction(float dt, const btVector3& up, const btVector3& right, const btVector3& forward)
{
    const btVector3 com = chassis_.getCenterOfMassPosition();
    const btMatrix3x3 toLocal = chassis_.getCenterOfMassTransform().getBasis().transpose();
    const btVector3& inertia = chassis_.getInvInertiaDiagLocal();
    const float invMass = chassis_.getInvMass();
    int grounded = 0;
    for (const RaycastWheel& w : wheels_) {
        grounded += w.inContact ? 1 : 0;
    }
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const RaycastWheel& w = wheels_[i];
        sideImpulse_[i] = 0.0f;
        forwardImpulse_[i] = 0.0f;
        if (!w.inContact) {
            continue;
        }
        // the axle turned by the steering about the chassis' up, along the ground
        SteerTurn& turn = turns_[i];
        if (turn.angle != w.steering) {
            turn = {w.steering, std::cos(w.steering), std::sin(w.steering)};
        }
        btVector3 axle = w.steering == 0.0f ? -right : right * -turn.cos + forward * turn.sin;
        axle -= w.contactNormal * axle.dot(w.contactNormal);
        axle.normalize();
        btVector3 heading = w.contactNormal.cross(axle);
        heading.normalize();
        axle_[i] = axle;
        heading_[i] = heading;

        // side impulse that takes out a share of the contact's sideways speed
        const btVector3 arm = w.contactPoint - com;
        velocity_[i] = chassis_.getVelocityInLocalPoint(arm);
        const btVector3& velocity = velocity_[i];
        const btVector3 angular = toLocal * arm.cross(axle);
        const float diagonal = invMass + (inertia * angular).dot(angular);
        sideImpulse_[i] = -kSideDamping * axle.dot(velocity) * (1.0f / diagonal);
    }

    bool sliding = false;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        RaycastWheel& w = wheels_[i];
        w.skid = 1.0f;
        if (!w.inContact) {
            continue;
        }
        float rolling = 0.0f;
        if (w.engineForce != 0.0f) {
            rolling = w.engineForce * dt;
        } else {
            // the impulse that stops the wheel's rolling, shared by the grounded wheels, up to the brake
            const float denominator = chassis_.computeImpulseDenominator(w.contactPoint, heading_[i]);
            rolling = -heading_[i].dot(velocity_[i]) * (1.0f / denominator) / static_cast<float>(grounded);
            rolling = std::clamp(rolling, -w.brake, w.brake);
        }
        forwardImpulse_[i] = rolling;
        const float grip = w.suspensionForce * dt * w.frictionSlip;
        const float x = rolling * kForwardShare;
        const float y = sideImpulse_[i];
        const float wanted = x * x + y * y;
        if (wanted > grip * grip) {
            sliding = true;
            w.skid = grip / std::sqrt(wanted);
        }
    }
    if (sliding) {
        for (size_t i = 0; i < wheels_.size(); ++i) {
            if (sideImpulse_[i] != 0.0f && wheels_[i].skid < 1.0f) {
                forwardImpulse_[i] *= wheels_[i].skid;
                sideImpulse_[i] *= wheels_[i].skid;
            }
        }
    }

    for (size_t i = 0; i < wheels_.size(); ++i) {
        const RaycastWheel& w = wheels_[i];
        btVector3 arm = w.contactPoint - com;
        if (forwardImpulse_[i] != 0.0f) {
            chassis_.applyImpulse(heading_[i] * forwardImpulse_[i], arm);
        }
        if (sideImpulse_[i] != 0.0f) {
            // the side grip pushes at the roll influence's share of the height between the centre and the ground
            arm -= up * (up.dot(arm) * (1.0f - w.rollInfluence));
            chassis_.applyImpulse(axle_[i] * sideImpulse_[i], arm);
        }
    }
}

void RaycastVehicle::step(float dt)
{
    const btMatrix3x3& basis = chassis_.getCenterOfMassTransform().getBasis();
    const btVector3 right = column(basis, 0);
    const btVector3 up = column(basis, 1);
    const btVector3 forward = column(basis, 2);
    const btVector3 down = -up;
    for (RaycastWheel& w : wheels_) {
        castWheel(w, down);
    }
    updateSuspension();
    const btVector3 com = chassis_.getCenterOfMassPosition();
    for (RaycastWheel& w : wheels_) {
        const float force = std::min(w.suspensionForce, w.maxSuspensionForce);
        if (w.inContact && force != 0.0f) {
            chassis_.applyImpulse(w.contactNormal * (force * dt), w.contactPoint - com);
        }
    }
    updateFriction(dt, up, right, forward);
    for (RaycastWheel& w : wheels_) {
        if (w.inContact) {
            const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.hardPoint - com);
            const btVector3 rolling = forward - w.contactNormal * forward.dot(w.contactNormal);
            w.deltaRotation = rolling.dot(velocity) * dt / w.radius;
        }
        w.rotation += w.deltaRotation;
        w.deltaRotation *= kAirborneSpinKeep;
    }
}

} // namespace eng
