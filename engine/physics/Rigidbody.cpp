/*
 * Holds a body's settings and forwards calls to the PhysicsWorld body that belongs to the collider
 * in carrier_. Methods that need the body go through world(), which is null until there is a
 * carrier with a body and physics; they then do nothing or return a fallback. Changed settings
 * reach the body in two ways: setKinematic and awake refresh colliders, while pushSettings sends
 * the plain values that differ from applied_.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace eng {

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t)
{
    // These point at the members themselves, so a write through them runs no setter.
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::kinematic_)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("canSleep", &Rigidbody::canSleep)
        .field("centerOfMass", &Rigidbody::centerOfMass)
        .state("customCenterOfMass", &Rigidbody::customCenterOfMass_);
}

void Rigidbody::setCenterOfMass(const Vec3& local)
{
    // Stores only; pushSettings does not send the centre either. The flag is separate because zero
    // is also a valid custom centre.
    centerOfMass = local;
    customCenterOfMass_ = true;
}

void Rigidbody::resetCenterOfMass()
{
    centerOfMass = Vec3(0.0f);
    customCenterOfMass_ = false;
}

Vec3 Rigidbody::worldCenterOfMass() const
{
    const PhysicsWorld* w = world();
    if (!w) {
        return object().position();
    }
    // The local centre is turned, then offset: a body at (5, 0, 0) turned 180° about y with centre
    // (0, 1, 2) gives (5, 1, -2).
    return w->position(carrier_->body_) + w->rotation(carrier_->body_) * w->centerOfMass(carrier_->body_);
}

bool Rigidbody::isSleeping() const
{
    const PhysicsWorld* w = world();
    // Kinematic bodies never count as sleeping, nor does a missing one.
    return w && w->motionType(carrier_->body_) == MotionType::Dynamic && !w->isAwake(carrier_->body_);
}

void Rigidbody::wakeUp()
{
    if (PhysicsWorld* w = world()) {
        w->wake(carrier_->body_);
    }
}

BodyId Rigidbody::body() const
{
    const Collider* c = carrier_.get();
    return c ? c->body_ : BodyId{};
}

// Plus one because family 0 means none: index 0 gives 1.
uint32_t Rigidbody::family() const { return handleId().index + 1; }

PhysicsWorld* Rigidbody::world() const
{
    const Collider* c = carrier_.get();
    // A non-null result vouches for carrier_, which callers then use unchecked.
    return c && c->body_ && c->physics_ ? &c->physics_->world() : nullptr;
}

Vec3 Rigidbody::velocity() const
{
    const PhysicsWorld* w = world();
    return w ? w->velocity(carrier_->body_) : Vec3(0.0f);
}

void Rigidbody::setVelocity(const Vec3& v)
{
    // Without a body the velocity is dropped, not kept for later.
    if (PhysicsWorld* w = world()) {
        w->setVelocity(carrier_->body_, v);
    }
}

Vec3 Rigidbody::angularVelocity() const
{
    const PhysicsWorld* w = world();
    return w ? w->angularVelocity(carrier_->body_) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const Vec3& v)
{
    if (PhysicsWorld* w = world()) {
        w->setAngularVelocity(carrier_->body_, v);
    }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode)
{
    if (PhysicsWorld* w = world()) {
        w->addForce(carrier_->body_, force, mode, Space::World);
    }
}

void Rigidbody::addRelativeForce(const Vec3& force, ForceMode mode)
{
    if (PhysicsWorld* w = world()) {
        w->addForce(carrier_->body_, force, mode, Space::Self);
    }
}

void Rigidbody::setKinematic(bool kinematic)
{
    if (kinematic == kinematic_) {
        return;
    }
    // Set before the refresh, so that anything it runs sees the new value.
    kinematic_ = kinematic;
    if (Collider* c = carrier_.get(); c && c->physics_) {
        c->refresh();
    }
}

// Moves the object, not the body directly, so it needs no carrier.
void Rigidbody::movePosition(const Vec3& position) { object().setPosition(position); }

void Rigidbody::awake()
{
    for (Collider* c : object().getComponents<Collider>()) {
        if (c->physics_) {
            c->refresh();
        }
    }
}

// applied_ must describe this very body, or a setting it lacks could be skipped as unchanged.
void Rigidbody::pushSettings(PhysicsWorld& w, BodyId body)
{
    // A mass of zero or less is not sent and applied_ stays: after 5, a 0 leaves the body at 5 and
    // a later 8 goes through.
    if (mass != applied_.mass && mass > 0.0f) {
        w.setMass(body, mass);
        applied_.mass = mass;
    }
    if (drag != applied_.drag) {
        w.setDrag(body, drag);
        applied_.drag = drag;
    }
    if (angularDrag != applied_.angularDrag) {
        w.setAngularDrag(body, angularDrag);
        applied_.angularDrag = angularDrag;
    }
    if (useGravity != applied_.useGravity) {
        w.setUseGravity(body, useGravity);
        applied_.useGravity = useGravity;
    }
    if (canSleep != applied_.canSleep) {
        w.setAllowSleep(body, canSleep);
        applied_.canSleep = canSleep;
    }
    if (freezeRotation != applied_.freezeRotation) {
        w.setFreezeRotation(body, freezeRotation);
        applied_.freezeRotation = freezeRotation;
    }
}

} // namespace eng
