#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

uint64_t Collider::hashBytes(uint64_t seed, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        seed = (seed ^ bytes[i]) * 1099511628211ull;
    }
    return seed;
}

Rigidbody* Collider::attachedRigidbody() const { return object().getComponentInParent<Rigidbody>(); }

uint64_t Collider::userValue() const
{
    const HandleTable::Id id = handleId();
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}

Collider* Collider::fromUserValue(uint64_t value)
{
    const HandleTable::Id id{static_cast<uint32_t>(value & 0xFFFFFFFFu), static_cast<uint32_t>(value >> 32)};
    return dynamic_cast<Collider*>(HandleTable::get(id));
}

void Collider::onEnable()
{
    if (Physics* p = engine().findSystem<Physics>()) {
        p->attach(*this);
    }
}

void Collider::onDisable()
{
    if (physics_) {
        physics_->detach(*this);
    }
}

Collider::Role Collider::wantedRole() const
{
    if (!carriesRigidbody()) {
        return Role::Static;
    }
    if (object().getComponent<Rigidbody>()) {
        for (const auto& c : object().components()) {
            auto* collider = dynamic_cast<Collider*>(c.get());
            if (collider && collider->carriesRigidbody() && collider->isActiveAndEnabled()) {
                return collider == this ? Role::Body : Role::Follower;
            }
        }
        return Role::Follower;
    }
    return attachedRigidbody() ? Role::Follower : Role::Static;
}

MotionType Collider::motionFor(Role role) const
{
    switch (role) {
    case Role::Static: return MotionType::Static;
    case Role::Follower: return MotionType::Kinematic;
    case Role::Body: return object().getComponent<Rigidbody>()->isKinematic() ? MotionType::Kinematic : MotionType::Dynamic;
    }
    return MotionType::Static;
}

void Collider::build()
{
    const Role role = wantedRole();
    const MotionType motion = motionFor(role);
    Rigidbody* rb = role == Role::Body ? object().getComponent<Rigidbody>() : nullptr;
    const Vec3 scale = object().lossyScale();

    BodySettings s = defaultBodySettings();
    s.shape = shape(scale, motion);
    s.motion = motion;
    s.position = object().position();
    s.rotation = object().rotation();
    s.center = center * scale;
    s.trigger = isTrigger;
    s.layer = object().layer();
    s.userValue = userValue();
    if (rb) {
        s.mass = rb->mass;
        s.drag = rb->drag;
        s.angularDrag = rb->angularDrag;
        s.useGravity = rb->useGravity;
        s.freezeRotation = rb->freezeRotation;
    }
    body_ = physics_->world().createBody(s);
    // A mesh collider made in code has no vertices until they are given: no body yet, no error.
    const bool noPoints = (s.shape.type == ShapeType::Mesh || s.shape.type == ShapeType::ConvexHull) && s.shape.points.empty();
    if (!body_ && !noPoints) {
        engine().log().error(typeName() + " on " + object().path() +
                             ": no body: the shape or the rigid body's settings are not valid");
    }
    if (rb && body_) {
        rb->carrier_.reset(this);
        rb->applied_ = {rb->mass, rb->drag, rb->angularDrag, rb->useGravity, rb->freezeRotation};
    }
    built_ = {scale, center, isTrigger, geometryKey(), role, motion, s.layer};
    lastPosition_ = s.position;
    lastRotation_ = s.rotation;
}

void Collider::drop()
{
    if (body_) {
        physics_->world().removeBody(body_);
        body_ = {};
    }
    if (Rigidbody* rb = object().getComponent<Rigidbody>(); rb && rb->carrier_.get() == this) {
        rb->carrier_.reset(nullptr);
    }
}

void Collider::refresh()
{
    PhysicsWorld& world = physics_->world();
    const Role role = wantedRole();
    const MotionType motion = motionFor(role);
    const bool motionChanged = motion != built_.motion;
    const bool reshape = motionChanged
        && (built_.motion == MotionType::Static || motion == MotionType::Static || shapeFollowsMotion());
    if (object().lossyScale() != built_.scale || center != built_.center || isTrigger != built_.trigger
        || geometryKey() != built_.geometry || role != built_.role || reshape) {
        const Vec3 velocity = world.velocity(body_);
        const Vec3 spin = world.angularVelocity(body_);
        drop();
        build();
        if (built_.motion == MotionType::Dynamic) {
            world.setVelocity(body_, velocity);
            world.setAngularVelocity(body_, spin);
        }
        return;
    }
    if (!body_) {
        return;
    }
    if (motionChanged) {
        world.setKinematic(body_, motion == MotionType::Kinematic);
        built_.motion = motion;
    }
    if (object().layer() != built_.layer) {
        built_.layer = object().layer();
        world.setLayer(body_, built_.layer);
    }
    if (role == Role::Body) {
        object().getComponent<Rigidbody>()->pushSettings(world, body_);
    }
}

void Collider::push()
{
    const Vec3 position = object().position();
    const Quat rotation = object().rotation();
    if (!body_ || (position == lastPosition_ && rotation == lastRotation_)) {
        return;
    }
    physics_->world().setPose(body_, position, rotation);
    lastPosition_ = position;
    lastRotation_ = rotation;
}

void Collider::pull()
{
    if (!body_ || built_.motion != MotionType::Dynamic) {
        return;
    }
    const PhysicsWorld& world = physics_->world();
    object().setPosition(world.position(body_));
    object().setRotation(world.rotation(body_));
    lastPosition_ = object().position();
    lastRotation_ = object().rotation();
}

} // namespace eng
