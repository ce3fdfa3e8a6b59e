/*
 * Keeps bodies in the physics world in step with scene objects. Each collider takes a role from
 * the nearest rigid body at or above its object, and the role decides whether it builds a body of
 * its own or joins another collider's. Refresh compares current fields with what build recorded in
 * built_ and rebuilds only on a difference; push then copies the object's pose to the body, and
 * pull copies a dynamic body's pose back. Version numbers replace many of these comparisons while
 * nothing has been written. All of this needs physics_ to be set first.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <cstring>
#include <utility>

namespace eng {

namespace {

// The registered collider types and the rigid body's: a type compare is cheaper than a cast.
std::vector<const ComponentType*>& colliderTypes()
{
    // Constructed on the first call, so types can be registered during static initialisation
    // whatever order the source files initialise in.
    static std::vector<const ComponentType*> types;
    return types;
}
const ComponentType* rigidbodyType = nullptr;

// Matches the exact registered type, so a class derived from it is not found, and nothing matches
// until setRigidbodyType has run.
Rigidbody* rigidbodyOn(const Object& o)
{
    for (const auto& c : o.components()) {
        if (&c->type() == rigidbodyType) {
            return static_cast<Rigidbody*>(c.get());
        }
    }
    return nullptr;
}

} // namespace

void Collider::addColliderType(const ComponentType& type) { colliderTypes().push_back(&type); }

void Collider::setRigidbodyType(const ComponentType& type) { rigidbodyType = &type; }

// The static_cast relies on every type passed to addColliderType deriving from Collider.
const Collider* Collider::asCollider(const Component& component)
{
    const ComponentType* type = &component.type();
    for (const ComponentType* t : colliderTypes()) {
        if (t == type) {
            return static_cast<const Collider*>(&component);
        }
    }
    return nullptr;
}

// The walk starts at the collider's own object, so a rigid body there wins over one on a parent.
Rigidbody* Collider::attachedRigidbody() const
{
    for (const Object* o = &object(); o; o = o->parent()) {
        if (Rigidbody* rb = rigidbodyOn(*o)) {
            return rb;
        }
    }
    return nullptr;
}

// The generation fills the high half: index 5 of generation 2 gives 0x200000005. fromUserValue
// splits the value the same way, so the two must change together.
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

// The solid colliders a rigid body is made of, in order: those of its own object, then those of
// its children depth first, stopping at objects with a rigid body of their own.
void Collider::collectMembers(const Object& o, bool top, std::vector<const Collider*>& out)
{
    // The top object is exempt from the rigid body test because it holds the very one being
    // collected for. An inactive object ends the walk for its whole subtree.
    if ((!top && rigidbodyOn(o)) || !o.activeInHierarchy()) {
        return;
    }
    for (const auto& c : o.components()) {
        const Collider* collider = Collider::asCollider(*c);
        if (collider && collider->isMember()) {
            out.push_back(collider);
        }
    }
    for (const Object* child : o.children()) {
        collectMembers(*child, false, out);
    }
}

namespace {

// membersKey hashes the raw bytes of this struct, so a field that introduced padding could make
// equal poses hash differently.
struct LocalPose {
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
};

// The pose of `o` in the unscaled frame of `top`, composed from local fields from the top down;
// `scale` ends as top's world scale times the local scales on the way.
LocalPose poseIn(const Object& top, const Object* o, Vec3& scale)
{
    if (!o || o == &top) {
        scale = top.lossyScale();
        return {};
    }
    // Parents come first: on return `scale` is the product down to o's parent, which is what o's
    // local position must be multiplied by, and only afterwards does o's own scale join it.
    LocalPose pose = poseIn(top, o->parent(), scale);
    // With top scaled 2, a child at x 1 with scale 3 lands at 2, and a grandchild at x 1 lands at
    // 2 + 6 = 8, rotations aside.
    pose.position += pose.rotation * (scale * o->localPosition());
    pose.rotation = pose.rotation * o->localRotation();
    scale *= o->localScale();
    return pose;
}

// Where `o` sits in the unscaled frame of `top`, one of its parents, composed from local fields.
LocalPose poseIn(const Object& top, const Object& o)
{
    Vec3 scale;
    return poseIn(top, &o, scale);
}

} // namespace

bool Collider::isMember() const
{
    return physics_ && !isTrigger && carriesRigidbody() && isActiveAndEnabled();
}

// Each collider works out its role alone, so all must agree on the order of members: the first is
// the Body and the other solid ones are Parts. The shortcut below has to keep the order of
// collectMembers, or a rigid body could end up with two carriers or none.
Collider::Role Collider::wantedRole(const Rigidbody* rb) const
{
    if (!rb || !carriesRigidbody()) {
        return Role::Static;
    }
    // Triggers are settled before the member search: isMember rejects them, so they would
    // otherwise come out as Parts and get no body.
    if (isTrigger) {
        return Role::Follower;
    }
    // The own object's colliders come first: no walk over the children for those.
    if (&rb->object() == &object()) {
        for (const auto& c : object().components()) {
            const Collider* collider = asCollider(*c);
            if (collider && collider->isMember()) {
                return collider == this ? Role::Body : Role::Part;
            }
        }
    }
    const std::vector<const Collider*>& members = physics_->membersOf(rb->object());
    return !members.empty() && members.front() == this ? Role::Body : Role::Part;
}

// `rb` may be null for Static and Follower, which never read it; Body and Part come from
// wantedRole only when there is a rigid body.
MotionType Collider::motionFor(Role role, const Rigidbody* rb)
{
    switch (role) {
    case Role::Static: return MotionType::Static;
    case Role::Follower: return MotionType::Kinematic;
    case Role::Body:
    case Role::Part: return rb->isKinematic() ? MotionType::Kinematic : MotionType::Dynamic;
    }
    return MotionType::Static;
}

Object& Collider::bodyObject() const { return placed_ ? *placed_ : object(); }

// Expects s.center already multiplied by this collider's own world scale, as build leaves it, and
// moves it into the frame of the rigid body's object.
void Collider::describeCompound(BodySettings& s, const Rigidbody& rb, MotionType motion) const
{
    const Object& top = rb.object();
    const std::vector<const Collider*> members = physics_->membersOf(top);
    if (&object() != &top) {
        const LocalPose pose = poseIn(top, object());
        s.center = pose.position + pose.rotation * s.center;
        s.shapeRotation = pose.rotation;
    }
    for (const Collider* m : members) {
        // The carrier's own shape is already in s.shape; listing it as a part too would put it in
        // the body twice.
        if (m == this) {
            continue;
        }
        const LocalPose pose = poseIn(top, m->object());
        const Vec3 scale = m->object().lossyScale();
        s.parts.push_back(BodyPart{m->shape(scale, motion), pose.position + pose.rotation * (m->center * scale),
            pose.rotation, m->userValue()});
    }
    s.customCenterOfMass = rb.customCenterOfMass_;
    s.centerOfMass = rb.centerOfMass * top.lossyScale();
    s.allowSleep = rb.canSleep;
}

// Members are hashed in order and with their user values, so a reordering, or a new collider of
// identical shape, changes the key as well.
uint64_t Collider::membersKey(const Rigidbody& rb, MotionType motion) const
{
    const std::vector<const Collider*>& members = physics_->membersOf(rb.object());
    uint64_t key = kHashSeed;
    for (const Collider* m : members) {
        const LocalPose pose = poseIn(rb.object(), m->object());
        const Vec3 scale = m->object().lossyScale();
        const uint64_t user = m->userValue();
        const uint64_t geometry = m->geometryKey();
        key = hashBytes(key, &user, sizeof user);
        key = hashBytes(key, &geometry, sizeof geometry);
        key = hashBytes(key, &scale, sizeof scale);
        key = hashBytes(key, &m->center, sizeof m->center);
        key = hashBytes(key, &pose, sizeof pose);
        // Motion counts only for shapes that depend on it, so other bodies can switch between
        // kinematic and dynamic without a rebuild.
        if (m->shapeFollowsMotion()) {
            key = hashBytes(key, &motion, sizeof motion);
        }
    }
    const bool custom = rb.customCenterOfMass_;
    key = hashBytes(key, &custom, sizeof custom);
    if (custom) {
        key = hashBytes(key, &rb.centerOfMass, sizeof rb.centerOfMass);
    }
    return key;
}

namespace {

// Compares bytes, as the hash does: a NaN equals an identical NaN, while 0 and -0 differ.
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

void Collider::recordMembers(const Rigidbody& rb, MotionType motion)
{
    MembersSeen& seen = membersSeen_;
    seen.version = physics_->refreshing_ ? Object::structureVersion() : 0;
    seen.rigidbody = &rb;
    seen.motion = motion;
    seen.topScale = rb.object().lossyScale();
    seen.customCenterOfMass = rb.customCenterOfMass_;
    seen.centerOfMass = rb.centerOfMass;
    seen.members.clear();
    seen.placements.clear();
    for (const Collider* m : physics_->membersOf(rb.object())) {
        size_t count = 0;
        // Stops short of the rigid body's object: a member two levels below it records two
        // placements, a member on the object itself none.
        for (const Object* o = &m->object(); o && o != &rb.object(); o = o->parent(), ++count) {
            seen.placements.push_back({o, o->fieldsVersion()});
        }
        seen.members.push_back({m, m->geometryKey(), m->center, count});
    }
}

bool Collider::sameMembers(const Rigidbody& rb, MotionType motion, bool topHeld) const
{
    const MembersSeen& seen = membersSeen_;
    if (!physics_->refreshing_ || seen.version != Object::structureVersion() || seen.rigidbody != &rb
        || seen.motion != motion || seen.customCenterOfMass != rb.customCenterOfMass_
        || !sameBits(seen.centerOfMass, rb.centerOfMass)
        || (!topHeld && !sameBits(seen.topScale, rb.object().lossyScale()))) {
        return false;
    }
    // The same trees give the same members in the same order.
    size_t next = 0;
    for (const MemberSeen& m : seen.members) {
        if (m.collider->geometryKey() != m.geometry || !sameBits(m.collider->center, m.center)) {
            return false;
        }
        // `next` runs on across members because their placements share one list: counts of 2, 0
        // and 1 use entries 0 and 1, then none, then 2.
        for (size_t i = 0; i < m.placements; ++i, ++next) {
            const Placement& p = seen.placements[next];
            if (p.object->fieldsVersion() != p.version) {
                return false;
            }
        }
    }
    return true;
}

// Tries the cheap version check before hashing. A true result leaves the old record in place,
// since the rebuild that follows records afresh.
bool Collider::membersChanged(const Rigidbody& rb, MotionType motion, bool topHeld)
{
    if (sameMembers(rb, motion, topHeld)) {
        return false;
    }
    if (membersKey(rb, motion) != built_.members) {
        return true;
    }
    recordMembers(rb, motion);
    return false;
}

// Does not remove an existing body: drop must run first, or the old handle is overwritten while
// its body stays in the world.
void Collider::build()
{
    Rigidbody* owner = attachedRigidbody();
    const Role role = wantedRole(owner);
    const MotionType motion = motionFor(role, owner);
    Rigidbody* rb = role == Role::Body ? owner : nullptr;
    const Vec3 scale = object().lossyScale();
    // Recorded even when no body results, so refresh sees no difference and does not retry, or log
    // the error again, until a compared value changes.
    built_ = {scale, center, isTrigger, geometryKey(), role, motion, object().layer(), 0};
    // Must be set before bodyObject is called, which falls back to the collider's own object when
    // this is null.
    placed_ = rb ? &rb->object() : nullptr;
    if (role == Role::Part) {
        return;
    }
    Object& placed = bodyObject();

    BodySettings s = defaultBodySettings();
    s.shape = shape(scale, motion);
    s.motion = motion;
    s.position = placed.position();
    s.rotation = placed.rotation();
    s.center = center * scale;
    s.trigger = isTrigger;
    s.layer = placed.layer();
    s.userValue = userValue();
    if (owner && role != Role::Static) {
        s.family = owner->family();
    }
    if (rb) {
        s.mass = rb->mass;
        s.drag = rb->drag;
        s.angularDrag = rb->angularDrag;
        s.useGravity = rb->useGravity;
        s.freezeRotation = rb->freezeRotation;
        describeCompound(s, *rb, motion);
        built_.members = membersKey(*rb, motion);
        recordMembers(*rb, motion);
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
        rb->applied_ = {rb->mass, rb->drag, rb->angularDrag, rb->useGravity, rb->freezeRotation, rb->canSleep};
    }
    // A carrier on a child object may have a different layer from the rigid body's object; the
    // body uses the latter, and refresh compares against it.
    built_.layer = s.layer;
    recordPose(placed, s.position, s.rotation);
}

void Collider::drop()
{
    if (body_) {
        physics_->world().removeBody(body_);
        body_ = {};
    }
    // The rigid body may name another collider as its carrier by now, and that link must survive.
    if (Rigidbody* rb = attachedRigidbody(); rb && rb->carrier_.get() == this) {
        rb->carrier_.reset(nullptr);
    }
}

void Collider::refresh()
{
    PhysicsWorld& world = physics_->world();
    const uint64_t version = Object::structureVersion();
    // The cached owner and role hold only within refresh passes over unchanged trees; a call
    // outside one looks them up again and leaves 0, so the next pass does too.
    if (!physics_->refreshing_ || ownerVersion_ != version) {
        owner_ = carriesRigidbody() ? attachedRigidbody() : nullptr;
        role_ = wantedRole(owner_);
        ownerVersion_ = physics_->refreshing_ ? version : 0;
    }
    Rigidbody* owner = owner_;
    const Role role = role_;
    const MotionType motion = motionFor(role, owner);
    const bool motionChanged = motion != built_.motion;
    // Going to or from static always needs a new body; between kinematic and dynamic only a shape
    // that follows motion does, and setKinematic below handles the rest.
    const bool reshape = motionChanged
        && (built_.motion == MotionType::Static || motion == MotionType::Static || shapeFollowsMotion());
    Rigidbody* rb = role == Role::Body ? owner : nullptr;
    // No field of the body's object or its parents written since the last pose: the same scale.
    const bool held = physics_->refreshing_ && body_ && sameFields(bodyObject());
    // Unwritten fields of the body's object prove the scale only when that is also the collider's
    // object; a carrier on a child has local scales of its own.
    const bool sameScale = (held && &bodyObject() == &object()) || object().lossyScale() == built_.scale;
    if (!sameScale || center != built_.center || isTrigger != built_.trigger
        || geometryKey() != built_.geometry || role != built_.role || reshape
        || (rb && (&rb->object() != placed_ || membersChanged(*rb, motion, held)))) {
        // Read before drop, because the velocities go with the old body; they are restored only if
        // the new one is dynamic.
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
    if (bodyObject().layer() != built_.layer) {
        built_.layer = bodyObject().layer();
        world.setLayer(body_, built_.layer);
    }
    if (rb) {
        rb->pushSettings(world, body_);
    }
    poseHeld_ = held;
}

// Requires owner and pose records from the current structure version, so any later change to the
// trees ends the settled state.
void Collider::noteSettled()
{
    const uint64_t version = Object::structureVersion();
    const bool settled = role_ == Role::Static && built_.role == Role::Static && built_.motion == MotionType::Static
        && body_ && ownerVersion_ == version && lastPlaced_ == &object() && lastFieldsVersion_ == version;
    settledVersion_ = settled ? version : 0;
}

void Collider::recordPose(const Object& placed, const Vec3& position, const Quat& rotation)
{
    lastPosition_ = position;
    lastRotation_ = rotation;
    lastPlaced_ = nullptr;
    // A NaN never equals the last pose, so such a pose is compared afresh every step.
    if (glm::any(glm::isnan(position)) || glm::any(glm::isnan(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w)))) {
        return;
    }
    lastFieldsVersion_ = Object::structureVersion();
    lastPlaced_ = &placed;
    lastWorldVersion_ = placed.worldVersion();
}

void Collider::push()
{
    if (!body_) {
        return;
    }
    // The world pose is made of these fields alone: unwritten fields give the same pose.
    if (std::exchange(poseHeld_, false)) {
        return;
    }
    const Object& placed = bodyObject();
    if (sameFields(placed)) {
        return;
    }
    const Vec3 position = placed.position();
    const Quat rotation = placed.rotation();
    // A field can be written without moving the object, for instance with the value it had; the
    // body is then left alone and only the versions are renewed.
    if (position != lastPosition_ || rotation != lastRotation_) {
        physics_->world().setPose(body_, position, rotation);
    }
    recordPose(placed, position, rotation);
}

// Static and kinematic bodies are skipped, since their objects lead and push moves the body.
void Collider::pull()
{
    if (!body_ || built_.motion != MotionType::Dynamic) {
        return;
    }
    const PhysicsWorld& world = physics_->world();
    Object& placed = bodyObject();
    placed.setPosition(world.position(body_));
    placed.setRotation(world.rotation(body_));
    // Reads the pose back from the object, as going through parent transforms can round it;
    // recording the world's own values could make a later push see a move that nobody made.
    recordPose(placed, placed.position(), placed.rotation());
}

} // namespace eng
