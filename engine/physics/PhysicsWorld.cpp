/*
 * Wraps a Bullet dynamics world behind generational BodyId handles. Each body lives in a slot
 * whose number is the Bullet object's user index, so contacts and query hits lead back to it. The
 * create methods build a shape and an object, and addBody stores them and enters them into the
 * world. step() saves velocities, runs Bullet once, then compares the touching pairs with the last
 * step's to make events. Callers see the pose of the object while Bullet holds that of the centre
 * of mass; body.center converts between them.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/RayCast.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace eng {

namespace {

// A pair starts when its deepest manifold point is at most this far apart, and then lasts while
// Bullet keeps any point for it.
constexpr float kTouchDistance = 0.0f;

// Hull margins grow the hull outwards; keep that growth small.
constexpr float kHullMargin = 0.01f;

// The tests are written as "greater than zero" so that NaN fails too. Mesh indices are checked
// against the points because makeShape reads through them unchecked, and Bullet's BVH triangle
// mesh is made for static or kinematic bodies only.
bool validShape(const ColliderShape& s, MotionType motion)
{
    switch (s.type) {
    case ShapeType::Box: return s.size.x > 0.0f && s.size.y > 0.0f && s.size.z > 0.0f;
    case ShapeType::Sphere: return s.radius > 0.0f;
    case ShapeType::Capsule: return s.radius > 0.0f && s.height > 0.0f;
    case ShapeType::Mesh:
        if (motion == MotionType::Dynamic || s.indices.empty() || s.indices.size() % 3 != 0) {
            return false;
        }
        return std::all_of(s.indices.begin(), s.indices.end(), [&](uint32_t i) { return i < s.points.size(); });
    case ShapeType::ConvexHull: return s.points.size() >= 3;
    }
    return false;
}

// A triangle mesh shape keeps a pointer to the btTriangleMesh it was built from, so that goes out
// through `mesh` and must live as long as the shape. The other types leave `mesh` untouched.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, std::unique_ptr<btTriangleMesh>& mesh)
{
    switch (s.type) {
    // Bullet takes half extents: a box of size 1 becomes 0.5 on each axis.
    case ShapeType::Box: return std::make_unique<btBoxShape>(toBt(s.size * 0.5f));
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule:
        // Bullet measures a capsule between the centres of its two caps, ours from end to end:
        // height 2 with radius 0.5 gives 1. A height below the diameter is clamped to 0, which
        // leaves a sphere.
        return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
    case ShapeType::Mesh: {
        // 32-bit indices and three-component vertices.
        mesh = std::make_unique<btTriangleMesh>(true, false);
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            mesh->addTriangle(toBt(s.points[s.indices[i]]), toBt(s.points[s.indices[i + 1]]),
                toBt(s.points[s.indices[i + 2]]));
        }
        return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    }
    case ShapeType::ConvexHull: {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : s.points) {
            // Passing false puts off the bounds update, which would otherwise run for each point;
            // recalcLocalAabb then does it once.
            hull->addPoint(toBt(p), false);
        }
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        return hull;
    }
    }
    return nullptr;
}

// Volume of the shape's bounding box, to weigh the parts of a compound.
float boundsVolume(const btCollisionShape& shape)
{
    btVector3 lo;
    btVector3 hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 d = hi - lo;
    // The floor keeps the summed volume above zero, so makeCompound can divide by it even when the
    // parts are flat.
    return std::max(d.x() * d.y() * d.z(), 1e-9f);
}

// Pairs whose broadphase groups meet, unless both objects belong to one non-zero family.
struct FamilyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0
            || (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        // addBody stores the family in the second user index. An object added to Bullet directly
        // keeps Bullet's default of -1 there, so zero and below both mean no family: 7 and 7 are
        // kept apart, 7 and 8 meet, 0 and 0 meet.
        const int f0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        const int f1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        return f0 <= 0 || f0 != f1;
    }
};

btTransform objectTransform(const Vec3& position, const Quat& rotation, const Vec3& center)
{
    // Bullet's origin is the centre of mass. An unrotated object at (0, 1, 0) with center (0, 0.5,
    // 0) gets its origin at (0, 1.5, 0). The rotation is normalized first because r * center would
    // otherwise stretch the offset. position() does the reverse.
    const Quat r = glm::normalize(rotation);
    return btTransform(toBt(r), toBt(position + r * center));
}

} // namespace

// Bullet's dynamics world over a btDbvtBroadphase, with the kinematic bodies' save before each
// step left to PhysicsWorld and the bounds update sparing unchanged boxes.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    BulletWorld(PhysicsWorld& owner, btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
        btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner)
    {
    }

protected:
    // Bullet's update of the awake objects' bounds. An object whose box is the one its proxy holds
    // gets only what Bullet's setAabb then does: the count, and the move to the head of this
    // stage's list (the order in which proxies later settle into the fixed tree).
    void updateAabbs() override
    {
        auto* broadphase = static_cast<btDbvtBroadphase*>(getBroadphase());
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            // Objects at rest keep the bounds they have, which is why setPose must update them
            // itself.
            if (!m_forceUpdateAllAabbs && !object->isActive()) {
                continue;
            }
            auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
            // Dynamic bodies take the full path because Bullet can also widen their box along
            // their motion. Proxies at STAGECOUNT sit in the fixed tree, and Bullet's setAabb
            // moves those back to the dynamic one, which restage does not do.
            if (object->isStaticOrKinematicObject() && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
                btVector3 min;
                btVector3 max;
                object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
                // Widened just as updateSingleAabb does it; otherwise the bits below would not
                // match those the proxy holds.
                min -= threshold;
                max += threshold;
                // The leaf must contain the box as well: only then would Bullet's update leave the
                // tree alone, so that skipping it changes nothing.
                if (std::memcmp(&min, &proxy->m_aabbMin, sizeof min) == 0
                    && std::memcmp(&max, &proxy->m_aabbMax, sizeof max) == 0
                    && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(min, max))) {
                    ++broadphase->m_updates_call;
                    restage(*broadphase, proxy);
                    continue;
                }
            }
            updateSingleAabb(object);
        }
    }

    void saveKinematicState(btScalar timeStep) override
    {
        // Objects added to the Bullet world directly are saved by Bullet itself.
        if (getNumCollisionObjects() != owner_.inWorld_) {
            btDiscreteDynamicsWorld::saveKinematicState(timeStep);
            return;
        }
        owner_.saveKinematicStates(timeStep);
    }

private:
    // Unlinks the proxy from its stage's doubly linked list and pushes it on the head of the
    // current one. links[0] is the previous proxy and links[1] the next.
    static void restage(btDbvtBroadphase& broadphase, btDbvtProxy* proxy)
    {
        btDbvtProxy*& from = broadphase.m_stageRoots[proxy->stage];
        if (proxy->links[0]) {
            proxy->links[0]->links[1] = proxy->links[1];
        } else {
            from = proxy->links[1];
        }
        if (proxy->links[1]) {
            proxy->links[1]->links[0] = proxy->links[0];
        }
        // Read only after the unlinking: both stages may be the same list, and a proxy that was
        // still its head would be linked to itself.
        btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
        proxy->links[0] = nullptr;
        proxy->links[1] = to;
        if (to) {
            to->links[0] = proxy;
        }
        to = proxy;
        proxy->stage = broadphase.m_stageCurrent;
    }

    PhysicsWorld& owner_;
};

namespace {

// Whether Bullet's value holds these bits, padding included.
template <typename T, size_t N>
bool sameBits(const float (&kept)[N], const T& value)
{
    // The array must cover the whole Bullet value with its padding: 4 floats for a btVector3, 16
    // for a btTransform. A Bullet built with double precision stops here at compile time.
    static_assert(sizeof kept == sizeof value);
    return std::memcmp(kept, &value, sizeof value) == 0;
}

// Stores the bytes that sameBits later compares, so the two must copy and compare the same extent.
template <typename T, size_t N>
void keep(float (&kept)[N], const T& value)
{
    static_assert(sizeof kept == sizeof value);
    std::memcpy(kept, &value, sizeof value);
}

} // namespace

PhysicsSettings defaultPhysicsSettings()
{
    PhysicsSettings s;
    s.gravity = Vec3(0.0f, -9.81f, 0.0f);
    s.allowSleep = true;
    return s;
}

// These settings pass createBody as they stand, and also when only the motion is changed to
// Dynamic, since the mass is already above zero.
BodySettings defaultBodySettings()
{
    BodySettings s;
    s.shape = ColliderShape::box(Vec3(1.0f));
    s.motion = MotionType::Static;
    s.position = Vec3(0.0f);
    s.rotation = identityQuat();
    s.center = Vec3(0.0f);
    s.shapeRotation = identityQuat();
    s.trigger = false;
    s.enabled = true;
    s.layer = 0;
    s.userValue = 0;
    s.mass = 1.0f;
    s.drag = 0.0f;
    s.angularDrag = 0.05f;
    s.friction = 0.5f;
    s.restitution = 0.0f;
    s.useGravity = true;
    s.freezeRotation = false;
    s.customCenterOfMass = false;
    s.centerOfMass = Vec3(0.0f);
    s.allowSleep = true;
    s.family = 0;
    return s;
}

namespace {

// Pools sized for our scenes' contacts (a level holds at most 5 manifolds and 6 pair algorithms, the
// peer bench's 60 boxes 60 of each) rather than Bullet's thousands: a world starts without clearing
// megabytes, and contacts beyond the pools are allocated one by one.
btDefaultCollisionConstructionInfo poolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

} // namespace

// The Bullet world holds plain pointers to the dispatcher, broadphase, solver and configuration.
// Members are initialized in the order of their declaration, whatever the order here, so world_
// must stay declared after the parts it uses; it is then destroyed before them.
PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes()))
    , dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get()))
    , broadphase_(std::make_unique<btDbvtBroadphase>())
    , familyFilter_(std::make_unique<FamilyFilter>())
    , solver_(std::make_unique<btSequentialImpulseConstraintSolver>())
    , world_(std::make_unique<BulletWorld>(*this, dispatcher_.get(), static_cast<btDbvtBroadphase*>(broadphase_.get()),
          solver_.get(), config_.get()))
    , allowSleep_(settings.allowSleep)
{
    world_->setGravity(toBt(settings.gravity));
    // Without this Bullet would filter by group and mask alone, and bodies of one family would
    // collide.
    world_->getPairCache()->setOverlapFilterCallback(familyFilter_.get());
    // Sleeping and static bodies keep their bounds; every pose set here updates them at once.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld()
{
    // Bullet's world points at the objects that bodies_ owns, so they are taken out while both
    // still exist.
    for (Body& body : bodies_) {
        if (body.alive) {
            removeFromWorld(body);
        }
    }
}

Vec3 PhysicsWorld::gravity() const { return toVec3(world_->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& gravity) { world_->setGravity(toBt(gravity)); }

void PhysicsWorld::step(float dt)
{
    events_.clear();
    // Also catches NaN. The events are already cleared but pairs_ is kept, so a step of zero
    // length reports nothing and the next real step still compares with the last real one.
    if (!(dt > 0.0f)) {
        return;
    }
    // The solver changes velocities during the step, so the speed at which bodies meet has to be
    // saved before it. A ball that lands at 5 m/s may already be at rest when computeEvents runs.
    for (Body& body : bodies_) {
        if (body.alive && body.enabled && body.kind == Kind::Dynamic) {
            body.startVelocity = toVec3(static_cast<btRigidBody*>(body.object.get())->getLinearVelocity());
        }
    }
    // Non-zero only while Bullet is stepping.
    runningStep_ = ++steps_;
    // With zero substeps Bullet advances once by exactly dt, without splitting the time or
    // carrying a remainder over.
    world_->stepSimulation(dt, 0);
    runningStep_ = 0;
    computeEvents();
}

// Derives the velocities of kinematic bodies from how far their pose moved since the last save, so
// that bodies they push react to the motion. A body moved by 0.1 in a step of 0.02 s gets 5 m/s.
// One step later its velocity becomes 0, and from the third step on the save is skipped while
// nothing changes.
void PhysicsWorld::saveKinematicStates(float dt)
{
    // addToWorld and removeFromWorld clear this flag, so the list is gathered again after a body
    // joins, leaves or changes kind while enabled.
    if (!kinematicKnown_) {
        kinematic_.clear();
        for (size_t i = 0; i < bodies_.size(); ++i) {
            const Body& body = bodies_[i];
            if (body.alive && body.enabled && body.kind == Kind::Kinematic) {
                kinematic_.push_back({static_cast<uint32_t>(i)});
            }
        }
        kinematicKnown_ = true;
    }
    for (KinematicSave& save : kinematic_) {
        auto* rb = static_cast<btRigidBody*>(bodies_[save.index].object.get());
        // The same test that Bullet's own loop makes before it saves a body.
        if (rb->getActivationState() == ISLAND_SLEEPING || !rb->isKinematicObject()) {
            continue;
        }
        const btTransform& pose = rb->getWorldTransform();
        const btTransform& from = rb->getInterpolationWorldTransform();
        // The same transforms and step give the same velocities: a still body's save writes what it holds.
        if (save.still && std::memcmp(&save.dt, &dt, sizeof dt) == 0 && sameBits(save.pose, pose)
            && std::memcmp(&from, &pose, sizeof pose) == 0 && sameBits(save.linear, rb->getLinearVelocity())
            && sameBits(save.angular, rb->getAngularVelocity())
            && sameBits(save.linear, rb->getInterpolationLinearVelocity())
            && sameBits(save.angular, rb->getInterpolationAngularVelocity())) {
            continue;
        }
        // Must come before the save: `from` and `pose` are references into the body, and
        // saveKinematicState copies the pose over `from`, after which the two would compare equal
        // for a moving body too.
        save.still = std::memcmp(&from, &pose, sizeof pose) == 0;
        keep(save.pose, pose);
        rb->saveKinematicState(dt);
        save.dt = dt;
        // Kept after the save, so that a velocity changed by anything else shows up as a
        // difference in the next step.
        keep(save.linear, rb->getLinearVelocity());
        keep(save.angular, rb->getAngularVelocity());
    }
}

// Turns Bullet's manifolds into a sorted list of touching pairs in scratch_, walks it side by side
// with the last step's list in pairs_, and swaps the two. A pair is keyed by the serials of its
// bodies and the parts that touch, so each part of a compound enters and leaves on its own.
void PhysicsWorld::computeEvents()
{
    const auto less = [](const Pair& x, const Pair& y) { return pairLess(x, y); };
    scratch_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        // Bullet keeps a manifold while the bounds overlap, even with no contact point in it; such
        // a pair does not count as touching.
        if (count == 0) {
            continue;
        }
        const Body* b0 = bodyOf(m->getBody0());
        const Body* b1 = bodyOf(m->getBody1());
        // bodyOf gives nullptr for objects that were added to Bullet directly; those make no
        // events.
        if (!b0 || !b1 || (b0->trigger && b1->trigger)) {
            continue;
        }
        const bool trigger = b0->trigger || b1->trigger;
        // A is the trigger, or else the older body. Serials decide because slots are reused: of
        // serials 7 and 3, the body with 3 is A whichever way Bullet ordered them.
        const bool swap = trigger ? b1->trigger : b1->serial < b0->serial;
        const Body* a = swap ? b1 : b0;
        const Body* b = swap ? b0 : b1;
        // A body without parts has an empty partUsers and gets part 0. Bullet reports triangle
        // numbers for a plain mesh, and this keeps them from splitting one pair into many.
        auto partOf = [](const Body& body, int index) {
            return index >= 0 && static_cast<size_t>(index) < body.partUsers.size() ? index : 0;
        };

        // Penetration is a negative distance, so the smallest is the deepest: of 0.01, -0.02 and
        // -0.005 the second is taken.
        int deepest = 0;
        for (int c = 1; c < count; ++c) {
            if (m->getContactPoint(c).getDistance() < m->getContactPoint(deepest).getDistance()) {
                deepest = c;
            }
        }
        const btManifoldPoint& cp = m->getContactPoint(deepest);
        const int part0 = partOf(*b0, cp.m_index0);
        const int part1 = partOf(*b1, cp.m_index1);
        Pair pair;
        pair.first = a->serial;
        pair.second = b->serial;
        pair.firstPart = swap ? part1 : part0;
        pair.secondPart = swap ? part0 : part1;
        // Only the serials and parts are filled in at this point, so the order of pairs must rest
        // on those fields alone. A pair known from the last step stays at a gap of 0.01, while a
        // new one with that gap is left out; this keeps a resting pair from ending and starting
        // again.
        const bool existed = std::binary_search(pairs_.begin(), pairs_.end(), pair, less);
        if (!existed && cp.getDistance() > kTouchDistance) {
            continue;
        }
        pair.trigger = trigger;
        // With parts, the value names the collider that touched rather than the body's main one.
        pair.userA = a->partUsers.empty() ? a->userValue : a->partUsers[static_cast<size_t>(pair.firstPart)];
        pair.userB = b->partUsers.empty() ? b->userValue : b->partUsers[static_cast<size_t>(pair.secondPart)];
        // These follow Bullet's order of the two bodies, so they are swapped below together with
        // the rest.
        const BodyId id0{static_cast<uint32_t>(m->getBody0()->getUserIndex()), b0->generation};
        const BodyId id1{static_cast<uint32_t>(m->getBody1()->getUserIndex()), b1->generation};
        pair.bodyA = swap ? id1 : id0;
        pair.bodyB = swap ? id0 : id1;
        // Only a new solid pair becomes a ContactEnter, the one kind that reports these values.
        if (!trigger && !existed) {
            const Vec3 normalOnB = toVec3(cp.m_normalWorldOnB);
            pair.point = (toVec3(cp.getPositionWorldOnA()) + toVec3(cp.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from its second body towards its first. When the two trade
            // places it is turned round, so that it still points from B towards A.
            pair.normal = swap ? -normalOnB : normalOnB;
            auto meetingVelocity = [](const Body& body) {
                if (body.kind == Kind::Dynamic) {
                    return body.startVelocity;
                }
                if (body.kind == Kind::Kinematic) {
                    // saveKinematicStates worked this velocity out from the pose change at the
                    // start of the step. Static and character bodies count as standing still.
                    return toVec3(static_cast<const btRigidBody*>(body.object.get())->getLinearVelocity());
                }
                return Vec3(0.0f);
            };
            pair.relativeVelocity = meetingVelocity(*a) - meetingVelocity(*b);
        }
        scratch_.push_back(pair);
    }
    std::sort(scratch_.begin(), scratch_.end(), less);
    // When several manifolds give the same pair, one entry is kept, so the walk below meets each
    // key once.
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end(),
                       [](const Pair& x, const Pair& y) { return !pairLess(x, y) && !pairLess(y, x); }),
        scratch_.end());

    auto emit = [this](PhysicsEventKind kind, const Pair& p) {
        PhysicsEvent e;
        e.kind = kind;
        // An exit is read from the last step's copy, so it still carries the user values when one
        // of the bodies was destroyed in between; only the BodyId then reads as dead.
        e.a = p.userA;
        e.b = p.userB;
        e.bodyA = p.bodyA;
        e.bodyB = p.bodyB;
        e.point = p.point;
        e.normal = p.normal;
        e.relativeVelocity = p.relativeVelocity;
        events_.push_back(e);
    };
    // Walks both sorted pair lists once; events come out grouped by kind, each group in key order.
    for (std::vector<const Pair*>& kind : byKind_) {
        kind.clear();
    }
    // These lists hold pointers into pairs_ and scratch_, so neither may change until all events
    // have been copied out.
    auto& enters = byKind_[0];
    auto& stays = byKind_[1];
    auto& exits = byKind_[2];
    auto& contacts = byKind_[3];
    size_t i = 0;
    size_t j = 0;
    while (i < pairs_.size() || j < scratch_.size()) {
        // With A and B in the old list and B and C in the new one, A is taken as old, C as new,
        // and B falls to the last branch because neither side is less. For triggers that is exit,
        // enter and stay; solid pairs report only their start.
        const bool takeOld = j == scratch_.size() || (i < pairs_.size() && less(pairs_[i], scratch_[j]));
        const bool takeNew = i == pairs_.size() || (j < scratch_.size() && less(scratch_[j], pairs_[i]));
        if (takeOld) {
            if (pairs_[i].trigger) {
                exits.push_back(&pairs_[i]);
            }
            ++i;
        } else if (takeNew) {
            (scratch_[j].trigger ? enters : contacts).push_back(&scratch_[j]);
            ++j;
        } else {
            if (scratch_[j].trigger) {
                stays.push_back(&scratch_[j]);
            }
            ++i;
            ++j;
        }
    }
    // Must match the order of the byKind_ entries above, since both are read with the same index.
    const PhysicsEventKind kinds[] = {PhysicsEventKind::TriggerEnter, PhysicsEventKind::TriggerStay,
        PhysicsEventKind::TriggerExit, PhysicsEventKind::ContactEnter};
    for (size_t k = 0; k < byKind_.size(); ++k) {
        for (const Pair* p : byKind_[k]) {
            emit(kinds[k], *p);
        }
    }
    // This step's pairs become the ones to compare with next time. The old list serves as scratch_
    // then, so its storage is used again.
    std::swap(pairs_, scratch_);
}

// The generation check makes an id fail once its body is destroyed, even if the slot is taken
// again. Don't hold the pointer past addBody or destroyBody, which may move or replace the slot.
PhysicsWorld::Body* PhysicsWorld::find(BodyId id)
{
    if (id.index >= bodies_.size()) {
        return nullptr;
    }
    Body& body = bodies_[id.index];
    return body.alive && body.generation == id.generation ? &body : nullptr;
}

const PhysicsWorld::Body* PhysicsWorld::find(BodyId id) const
{
    return const_cast<PhysicsWorld*>(this)->find(id);
}

BodyId PhysicsWorld::idOf(const btCollisionObject* object) const
{
    const Body* body = bodyOf(object);
    if (!body) {
        return {};
    }
    const auto index = static_cast<uint32_t>(object->getUserIndex());
    return BodyId{index, body->generation};
}

const PhysicsWorld::Body* PhysicsWorld::bodyOf(const btCollisionObject* object) const
{
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<size_t>(index) >= bodies_.size()) {
        return nullptr;
    }
    const Body& body = bodies_[static_cast<size_t>(index)];
    // The pointer is compared too, because an object from elsewhere may carry a user index that
    // happens to fall in range.
    return body.alive && body.object.get() == object ? &body : nullptr;
}

// Static bodies are btRigidBody objects as well, but give nullptr here, so the setters for
// velocity, drag and mass ignore them along with characters.
btRigidBody* PhysicsWorld::rigid(BodyId id) const
{
    const Body* body = find(id);
    if (!body || (body->kind != Kind::Dynamic && body->kind != Kind::Kinematic)) {
        return nullptr;
    }
    return static_cast<btRigidBody*>(body->object.get());
}

btCollisionObject* PhysicsWorld::objectOf(BodyId id) const
{
    const Body* body = find(id);
    return body ? body->object.get() : nullptr;
}

// The trigger flag outranks the kind: a kinematic trigger gets the trigger group and, in maskOf,
// the mask without kQuery. The two methods must agree on this, since a pair is made only when both
// sides accept.
int PhysicsWorld::groupOf(const Body& body)
{
    if (body.trigger) {
        return collision::kTrigger;
    }
    switch (body.kind) {
    case Kind::Static: return collision::kStatic;
    case Kind::Dynamic: return collision::kDynamic;
    case Kind::Kinematic: return collision::kKinematic;
    case Kind::Character: return collision::kCharacter;
    }
    return collision::kStatic;
}

int PhysicsWorld::maskOf(const Body& body)
{
    if (body.trigger) {
        return collision::kTriggerMask;
    }
    switch (body.kind) {
    case Kind::Static: return collision::kStaticMask;
    case Kind::Dynamic: return collision::kDynamicMask;
    case Kind::Kinematic: return collision::kKinematicMask;
    case Kind::Character: return collision::kCharacterMask;
    }
    return collision::kStaticMask;
}

// A character is a plain btCollisionObject, so it may not be cast to btRigidBody. inWorld_ has to
// follow each entry and removal, because BulletWorld compares it with Bullet's own count.
void PhysicsWorld::addToWorld(Body& body)
{
    kinematicKnown_ = false;
    ++inWorld_;
    if (body.kind != Kind::Character) {
        world_->addRigidBody(static_cast<btRigidBody*>(body.object.get()), groupOf(body), maskOf(body));
    } else {
        world_->addCollisionObject(body.object.get(), groupOf(body), maskOf(body));
    }
}

void PhysicsWorld::removeFromWorld(Body& body)
{
    // A disabled body is not in the world. Callers must therefore remove it while the flag is
    // still set and clear the flag afterwards.
    if (!body.enabled) {
        return;
    }
    kinematicKnown_ = false;
    --inWorld_;
    if (body.kind != Kind::Character) {
        world_->removeRigidBody(static_cast<btRigidBody*>(body.object.get()));
    } else {
        world_->removeCollisionObject(body.object.get());
    }
}

// Brings the Bullet body in line with body.kind, for dynamic and kinematic bodies only. Bullet
// sees mass 0 for a kinematic body while body.mass keeps the real value for the time it becomes
// dynamic.
void PhysicsWorld::applyMass(Body& body)
{
    auto* rb = static_cast<btRigidBody*>(body.object.get());
    if (body.kind == Kind::Dynamic) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // The inertia depends on both shape and mass, so it is worked out again for each new mass.
        body.shape->calculateLocalInertia(body.mass, inertia);
        rb->setMassProps(body.mass, inertia);
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because setActivationState does not leave DISABLE_DEACTIVATION once that is set.
        // The body may sleep only if both the world and the body allow it.
        rb->forceActivationState(allowSleep_ && body.allowSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    } else {
        rb->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must stay active: updateAabbs passes over inactive objects, and
        // saveKinematicStates passes over sleeping ones.
        rb->forceActivationState(DISABLE_DEACTIVATION);
        rb->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rb->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    rb->setAngularFactor(body.freezeRotation ? 0.0f : 1.0f);
    // Rebuilds the world-space inertia from the local values just set.
    rb->updateInertiaTensor();
}

BodyId PhysicsWorld::addBody(Body body)
{
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
        // Keeps the generation that destroyBody raised; the new body's own would let old ids match
        // again.
        body.generation = bodies_[index].generation;
        bodies_[index] = std::move(body);
    } else {
        index = static_cast<uint32_t>(bodies_.size());
        bodies_.push_back(std::move(body));
    }
    Body& stored = bodies_[index];
    stored.alive = true;
    // Serials only go up and are not tied to slots, so they give the order of creation that events
    // and overlap results are sorted by.
    stored.serial = nextSerial_++;
    stored.object->setUserIndex(static_cast<int>(index));
    // The top bit is dropped to keep the int from going negative, which FamilyFilter would read as
    // no family.
    stored.object->setUserIndex2(static_cast<int>(stored.family & 0x7FFFFFFFu));
    if (stored.enabled) {
        addToWorld(stored);
        if (!stored.useGravity && stored.kind == Kind::Dynamic) {
            static_cast<btRigidBody*>(stored.object.get())->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }
    ++liveCount_;
    return BodyId{index, stored.generation};
}

// Bad settings give an empty id and leave the world as it was: a layer outside 0 to 31, a shape or
// part that validShape refuses, or a dynamic body whose mass is not above zero.
BodyId PhysicsWorld::createBody(const BodySettings& s)
{
    if (s.layer < 0 || s.layer >= kLayerCount || !validShape(s.shape, s.motion)
        || (s.motion == MotionType::Dynamic && !(s.mass > 0.0f))
        || !std::all_of(s.parts.begin(), s.parts.end(), [&](const BodyPart& p) { return validShape(p.shape, s.motion); })) {
        return {};
    }
    Body body;
    body.userValue = s.userValue;
    body.layer = s.layer;
    body.trigger = s.trigger;
    body.enabled = s.enabled;
    body.useGravity = s.useGravity;
    body.freezeRotation = s.freezeRotation;
    // A static or kinematic body may come without a usable mass. Storing 1 gives setKinematic a
    // valid one if the body becomes dynamic later.
    body.mass = s.mass > 0.0f ? s.mass : 1.0f;
    body.allowSleep = s.allowSleep;
    body.family = s.family;
    // A single unrotated shape can be used directly, with its centre as the body's origin. Rotated
    // shapes, extra parts and a custom centre of mass need a compound, whose children can be
    // offset from the origin.
    if (s.parts.empty() && !s.customCenterOfMass && s.shapeRotation == identityQuat()) {
        body.center = s.center;
        body.shape = makeShape(s.shape, body.mesh);
    } else {
        makeCompound(body, s);
    }
    // Comes after the shape is made because makeCompound works out body.center.
    const btTransform transform = objectTransform(s.position, s.rotation, body.center);

    body.kind = s.motion == MotionType::Dynamic ? Kind::Dynamic
        : s.motion == MotionType::Kinematic     ? Kind::Kinematic
                                                : Kind::Static;
    // Static colliders are rigid bodies of mass 0 too: vehicles only stand on rigid bodies.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.shape.get());
    info.m_startWorldTransform = transform;
    info.m_linearDamping = s.drag;
    info.m_angularDamping = s.angularDrag;
    auto rb = std::make_unique<btRigidBody>(info);
    if (!s.useGravity) {
        // Set before the body enters the world, since Bullet's addRigidBody gives world gravity to
        // a dynamic body without this flag.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    body.object = std::move(rb);
    // applyMass would mark a static body as kinematic.
    if (body.kind != Kind::Static) {
        applyMass(body);
    }
    body.object->setFriction(s.friction);
    body.object->setRestitution(s.restitution);
    if (s.trigger) {
        // Bullet still finds the contacts, which computeEvents needs, but the solver does not push
        // the bodies apart.
        body.object->setCollisionFlags(body.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    return addBody(std::move(body));
}

void PhysicsWorld::makeCompound(Body& body, const BodySettings& s)
{
    std::vector<BodyPart> pieces;
    // The body's own shape is piece 0 and the parts follow in order, so Bullet's child index is
    // also the index into partUsers.
    pieces.push_back(BodyPart{s.shape, s.center, s.shapeRotation, s.userValue});
    pieces.insert(pieces.end(), s.parts.begin(), s.parts.end());
    Vec3 weighted(0.0f);
    float volume = 0.0f;
    for (const BodyPart& piece : pieces) {
        body.partMeshes.emplace_back();
        body.partShapes.push_back(makeShape(piece.shape, body.partMeshes.back()));
        const float v = boundsVolume(*body.partShapes.back());
        weighted += piece.position * v;
        volume += v;
        body.partUsers.push_back(piece.userValue);
    }
    // Parts are weighed by the volume of their bounding boxes. Volumes 1 at x = 0 and 3 at x = 4
    // give a centre at 12 / 4 = 3, and the children then sit at -3 and +1 from the origin.
    body.center = s.customCenterOfMass ? s.centerOfMass : weighted / volume;
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const btTransform local(toBt(glm::normalize(pieces[i].rotation)), toBt(pieces[i].position - body.center));
        compound->addChildShape(local, body.partShapes[i].get());
    }
    // The compound points at the children without owning them; partShapes keeps them alive.
    body.shape = std::move(compound);
}

// A character is a collision object without mass or velocity that moves only through setPose. A
// layer out of range is clamped here, where createBody would refuse it: 40 becomes 31.
BodyId PhysicsWorld::createCharacterBody(float radius, float height, const Vec3& center, int layer, uint64_t userValue)
{
    Body body;
    body.kind = Kind::Character;
    body.userValue = userValue;
    body.layer = std::clamp(layer, 0, kLayerCount - 1);
    body.center = center;
    body.shape = makeShape(ColliderShape::capsule(radius, height), body.mesh);
    body.object = std::make_unique<btCollisionObject>();
    body.object->setCollisionShape(body.shape.get());
    body.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    body.object->forceActivationState(DISABLE_DEACTIVATION);
    return addBody(std::move(body));
}

// Leaves character bodies alone; those go through destroyBody.
void PhysicsWorld::removeBody(BodyId id)
{
    const Body* body = find(id);
    if (body && body->kind != Kind::Character) {
        destroyBody(id);
    }
}

void PhysicsWorld::destroyBody(BodyId id)
{
    Body* body = find(id);
    if (!body) {
        return;
    }
    // Must come first: replacing the slot below frees the object that Bullet's world still points
    // at.
    removeFromWorld(*body);
    Body emptied;
    // The raised generation makes old ids fail in find(). It skips 0 when it wraps round.
    emptied.generation = body->generation + 1 == 0 ? 1 : body->generation + 1;
    *body = std::move(emptied);
    freeSlots_.push_back(id.index);
    --liveCount_;
}

bool PhysicsWorld::contains(BodyId id) const { return find(id) != nullptr; }

size_t PhysicsWorld::bodyCount() const { return liveCount_; }

// The body keeps its slot, pose and settings while it is out of the world, and its id stays valid.
// Its pairs are missing from the next step's list, so a trigger it was inside reports an exit.
void PhysicsWorld::setEnabled(BodyId id, bool enabled)
{
    Body* body = find(id);
    if (!body || body->enabled == enabled) {
        return;
    }
    if (enabled) {
        body->enabled = true;
        addToWorld(*body);
        if (body->kind == Kind::Dynamic) {
            auto* rb = static_cast<btRigidBody*>(body->object.get());
            if (!body->useGravity) {
                rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
            }
            // Otherwise a body that was asleep when disabled would come back asleep and hang where
            // it is.
            rb->activate(true);
        }
    } else {
        // removeFromWorld reads the flag, so it is cleared only afterwards.
        removeFromWorld(*body);
        body->enabled = false;
    }
}

bool PhysicsWorld::isEnabled(BodyId id) const
{
    const Body* body = find(id);
    return body && body->enabled;
}

// Characters report as Kinematic, and a dead id as Static.
MotionType PhysicsWorld::motionType(BodyId id) const
{
    const Body* body = find(id);
    if (!body) {
        return MotionType::Static;
    }
    switch (body->kind) {
    case Kind::Static: return MotionType::Static;
    case Kind::Dynamic: return MotionType::Dynamic;
    case Kind::Kinematic:
    case Kind::Character: return MotionType::Kinematic;
    }
    return MotionType::Static;
}

bool PhysicsWorld::isTrigger(BodyId id) const
{
    const Body* body = find(id);
    return body && body->trigger;
}

uint64_t PhysicsWorld::userValue(BodyId id) const
{
    const Body* body = find(id);
    return body ? body->userValue : 0;
}

int PhysicsWorld::layer(BodyId id) const
{
    const Body* body = find(id);
    return body ? body->layer : 0;
}

void PhysicsWorld::setLayer(BodyId id, int layer)
{
    Body* body = find(id);
    if (body && layer >= 0 && layer < kLayerCount) {
        body->layer = layer;
    }
}

Vec3 PhysicsWorld::position(BodyId id) const
{
    const Body* body = find(id);
    if (!body) {
        return Vec3(0.0f);
    }
    const btTransform& t = body->object->getWorldTransform();
    // Undoes objectTransform: an origin of (0, 1.5, 0) with center (0, 0.5, 0) gives (0, 1, 0)
    // when unrotated.
    return toVec3(t.getOrigin() - t.getBasis() * toBt(body->center));
}

Quat PhysicsWorld::rotation(BodyId id) const
{
    const Body* body = find(id);
    return body ? toQuat(body->object->getWorldTransform().getRotation()) : identityQuat();
}

void PhysicsWorld::setPose(BodyId id, const Vec3& position, const Quat& rotation)
{
    Body* body = find(id);
    if (!body) {
        return;
    }
    const btTransform t = objectTransform(position, rotation, body->center);
    body->object->setWorldTransform(t);
    // A kinematic body keeps its old interpolation pose, from which the next step works out its
    // velocity. For the others it follows at once, so a jump is not taken for motion.
    if (body->kind != Kind::Kinematic) {
        body->object->setInterpolationWorldTransform(t);
    }
    if (body->kind == Kind::Dynamic) {
        body->object->activate(true);
    }
    // A disabled body has no broadphase proxy to update; it gets fresh bounds when it is added
    // again.
    if (body->enabled) {
        world_->updateSingleAabb(body->object.get());
    }
}

Vec3 PhysicsWorld::velocity(BodyId id) const
{
    const btRigidBody* rb = rigid(id);
    return rb ? toVec3(rb->getLinearVelocity()) : Vec3(0.0f);
}

// Kinematic bodies are passed over because their velocity comes from their pose changes and would
// be overwritten.
void PhysicsWorld::setVelocity(BodyId id, const Vec3& velocity)
{
    btRigidBody* rb = rigid(id);
    if (rb && !rb->isKinematicObject()) {
        rb->setLinearVelocity(toBt(velocity));
        rb->activate(true);
    }
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const
{
    const btRigidBody* rb = rigid(id);
    return rb ? toVec3(rb->getAngularVelocity()) : Vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const Vec3& velocity)
{
    btRigidBody* rb = rigid(id);
    if (rb && !rb->isKinematicObject()) {
        // The factor is zero while the rotation is frozen, so no spin gets in this way.
        rb->setAngularVelocity(toBt(velocity) * rb->getAngularFactor());
        rb->activate(true);
    }
}

void PhysicsWorld::addForce(BodyId id, const Vec3& force, ForceMode mode, Space space)
{
    const Body* body = find(id);
    if (!body || body->kind != Kind::Dynamic || !body->enabled) {
        return;
    }
    auto* rb = static_cast<btRigidBody*>(body->object.get());
    const btVector3 f = space == Space::Self ? rb->getWorldTransform().getBasis() * toBt(force) : toBt(force);
    switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    // Bullet divides a force by the mass, so multiplying first cancels that: an acceleration of 3
    // on mass 2 is applied as force 6. VelocityChange leaves mass out altogether.
    case ForceMode::Acceleration: rb->applyCentralForce(f * body->mass); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor()); break;
    }
    // Applying a force does not wake a sleeping body in Bullet, so it would have no effect without
    // this.
    rb->activate(true);
}

bool PhysicsWorld::usesGravity(BodyId id) const
{
    const Body* body = find(id);
    return body && body->kind == Kind::Dynamic && body->useGravity;
}

// Two things change together: the flag decides whether Bullet hands world gravity to the body
// later, and setGravity replaces the value it holds now.
void PhysicsWorld::setUseGravity(BodyId id, bool use)
{
    Body* body = find(id);
    if (!body || (body->kind != Kind::Dynamic && body->kind != Kind::Kinematic)) {
        return;
    }
    body->useGravity = use;
    auto* rb = static_cast<btRigidBody*>(body->object.get());
    if (use) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(world_->getGravity());
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    // A body asleep in mid-air would otherwise stay there after gravity is turned on.
    rb->activate(true);
}

bool PhysicsWorld::rotationFrozen(BodyId id) const
{
    const Body* body = find(id);
    return body && body->freezeRotation;
}

void PhysicsWorld::setFreezeRotation(BodyId id, bool freeze)
{
    Body* body = find(id);
    btRigidBody* rb = rigid(id);
    if (!rb) {
        return;
    }
    body->freezeRotation = freeze;
    rb->setAngularFactor(freeze ? 0.0f : 1.0f);
    // The zero factor blocks new spin only; what the body already has must be cleared.
    if (freeze) {
        rb->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

// The body leaves the world and enters it again because Bullet takes the group and mask, and
// whether the body is static, when it is added. A body turned kinematic is stopped, while one
// turned dynamic goes on with the velocity its last kinematic step gave it.
void PhysicsWorld::setKinematic(BodyId id, bool kinematic)
{
    Body* body = find(id);
    if (!body || (body->kind != Kind::Dynamic && body->kind != Kind::Kinematic)) {
        return;
    }
    const Kind kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    if (body->kind == kind) {
        return;
    }
    removeFromWorld(*body);
    body->kind = kind;
    applyMass(*body);
    auto* rb = static_cast<btRigidBody*>(body->object.get());
    // Starts both poses equal, so the first kinematic save finds no movement and gives zero
    // velocity.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    if (body->enabled) {
        addToWorld(*body);
        if (kind == Kind::Dynamic && !body->useGravity) {
            rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }
}

// For a kinematic body this is the stored mass, not the 0 that Bullet holds.
float PhysicsWorld::mass(BodyId id) const
{
    const Body* body = find(id);
    return body && body->kind != Kind::Static && body->kind != Kind::Character ? body->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass)
{
    Body* body = find(id);
    if (!rigid(id) || !(mass > 0.0f)) {
        return;
    }
    body->mass = mass;
    // A kinematic body only stores the value; applyMass uses it when setKinematic makes the body
    // dynamic.
    if (body->kind == Kind::Dynamic) {
        applyMass(*body);
    }
}

float PhysicsWorld::drag(BodyId id) const
{
    const btRigidBody* rb = rigid(id);
    return rb ? rb->getLinearDamping() : 0.0f;
}

void PhysicsWorld::setDrag(BodyId id, float drag)
{
    if (btRigidBody* rb = rigid(id)) {
        // Bullet sets both dampings in one call, so the angular one is passed back unchanged.
        rb->setDamping(drag, rb->getAngularDamping());
    }
}

float PhysicsWorld::angularDrag(BodyId id) const
{
    const btRigidBody* rb = rigid(id);
    return rb ? rb->getAngularDamping() : 0.0f;
}

void PhysicsWorld::setAngularDrag(BodyId id, float drag)
{
    if (btRigidBody* rb = rigid(id)) {
        rb->setDamping(rb->getLinearDamping(), drag);
    }
}

bool PhysicsWorld::sleepAllowed(BodyId id) const
{
    const Body* body = find(id);
    return body && body->allowSleep;
}

void PhysicsWorld::setAllowSleep(BodyId id, bool allow)
{
    Body* body = find(id);
    if (!body || body->allowSleep == allow) {
        return;
    }
    body->allowSleep = allow;
    if (body->kind == Kind::Dynamic) {
        // Turning sleep off also wakes the body, and turning it on starts it awake.
        body->object->forceActivationState(allowSleep_ && allow ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    }
}

bool PhysicsWorld::isAwake(BodyId id) const
{
    const Body* body = find(id);
    return body && body->enabled && body->kind == Kind::Dynamic && body->object->isActive();
}

void PhysicsWorld::wake(BodyId id)
{
    const Body* body = find(id);
    if (body && body->kind == Kind::Dynamic) {
        body->object->activate(true);
    }
}

Vec3 PhysicsWorld::centerOfMass(BodyId id) const
{
    const Body* body = find(id);
    return body ? body->center : Vec3(0.0f);
}

uint32_t PhysicsWorld::family(BodyId id) const
{
    const Body* body = find(id);
    return body ? body->family : 0;
}

// Gives the touched part's value, or the body's own when the part is out of range or the body has
// none. Objects unknown to this world give 0.
uint64_t PhysicsWorld::userValueOf(const btCollisionObject* object, int part) const
{
    const Body* body = bodyOf(object);
    if (!body) {
        return 0;
    }
    if (part >= 0 && static_cast<size_t>(part) < body->partUsers.size()) {
        return body->partUsers[static_cast<size_t>(part)];
    }
    return body->userValue;
}

uint32_t PhysicsWorld::familyOf(const btCollisionObject* object) const
{
    const Body* body = bodyOf(object);
    return body ? body->family : 0;
}

bool PhysicsWorld::isTriggerObject(const btCollisionObject* object) const
{
    const Body* body = bodyOf(object);
    return body ? body->trigger : (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

int PhysicsWorld::layerOf(const btCollisionObject* object) const
{
    const Body* body = bodyOf(object);
    return body ? body->layer : 0;
}

PhysicsWorld::ObjectFilter PhysicsWorld::filterOf(const btCollisionObject* object) const
{
    const Body* body = bodyOf(object);
    if (!body) {
        return {(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0, 0, 0};
    }
    return {body->trigger, body->family, body->layer};
}

// Bullet needs a finite end point. For an unlimited ray the distance to the middle of the world's
// bounds plus half their diagonal reaches past each point inside them: 20 away with a diagonal of
// 10 gives 20 + 5 + 1 = 26.
float PhysicsWorld::reachOf(const Vec3& origin, float maxDistance) const
{
    if (std::isfinite(maxDistance)) {
        return maxDistance;
    }
    btVector3 lo;
    btVector3 hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    const btVector3 centre = (lo + hi) * 0.5f;
    return (toBt(origin) - centre).length() + (hi - lo).length() * 0.5f + 1.0f;
}

bool PhysicsWorld::queryAccepts(const btCollisionObject* object, uint32_t layerMask, QueryTriggers triggers) const
{
    const int mask = object->getBroadphaseHandle()->m_collisionFilterMask;
    const Body* body = bodyOf(object);
    if (!body) {
        // An object added to Bullet directly has no layer here, so only its broadphase mask
        // decides.
        return (mask & collision::kQuery) != 0;
    }
    if ((layerBit(body->layer) & layerMask) == 0) {
        return false;
    }
    // Checked before the mask because triggers leave kQuery out; the caller's choice decides for
    // them instead.
    if (body->trigger) {
        return triggers == QueryTriggers::Collide;
    }
    return (mask & collision::kQuery) != 0;
}

namespace {

template <class Accept>
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, Accept accept)
        : ClosestRayResultCallback(from, to)
        , accepts(accept)
    {
    }
    // Replaces Bullet's group and mask test, so `accepts` alone decides what the ray may hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    Accept accepts;
};

template <class Accept>
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, Accept accept)
        : ClosestConvexResultCallback(from, to)
        , accepts(accept)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    Accept accepts;
};

} // namespace

std::optional<RayHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
    uint32_t layerMask, QueryTriggers triggers, const std::function<bool(uint64_t)>& skip) const
{
    const float length = glm::length(direction);
    // Written so that NaN is refused as well. The direction may have any length; distances are
    // measured along its unit vector.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) {
        return std::nullopt;
    }
    const Vec3 dir = direction / length;
    const float reach = reachOf(origin, maxDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    RayCallback cb(from, to, [&](const btCollisionObject* o) {
        if (!queryAccepts(o, layerMask, triggers)) {
            return false;
        }
        // `skip` sees the user value of the body, and objects without a body here are not offered
        // to it.
        const Body* body = skip ? bodyOf(o) : nullptr;
        return !body || !skip(body->userValue);
    });
    // The objects whose bounds meet the segment's box, in the order Bullet's ray walk meets them:
    // gathering them costs less than that walk, and the hits and their ties come out the same.
    thread_local std::vector<btCollisionObject*> candidates;
    // The box around the segment, whichever way it runs, for gathering candidates.
    btVector3 lo = from;
    btVector3 hi = from;
    lo.setMin(to);
    hi.setMax(to);
    gatherRayCandidates(*world_, lo, hi, cb, candidates);
    exactRayTest(candidates, from, to, cb);
    if (!cb.hasHit()) {
        return std::nullopt;
    }
    RayHit hit;
    hit.point = toVec3(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toVec3(cb.m_hitNormalWorld));
    // Turns the normal to face the ray when the surface was met from behind.
    if (glm::dot(hit.normal, dir) > 0.0f) {
        hit.normal = -hit.normal;
    }
    // The fraction is relative to the segment actually tested: 0.25 of a reach of 40 is 10.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.body = idOf(cb.m_collisionObject);
    hit.userValue = userValue(hit.body);
    return hit;
}

std::optional<RayHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
    float maxDistance, uint32_t layerMask, QueryTriggers triggers) const
{
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) {
        return std::nullopt;
    }
    const Vec3 dir = direction / length;
    const float reach = reachOf(origin, maxDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    SweepCallback cb(from, to, [&](const btCollisionObject* o) { return queryAccepts(o, layerMask, triggers); });
    btSphereShape sphere(radius);
    btTransform start(btQuaternion::getIdentity(), from);
    btTransform end(btQuaternion::getIdentity(), to);
    world_->convexSweepTest(&sphere, start, end, cb);
    if (!cb.hasHit()) {
        return std::nullopt;
    }
    RayHit hit;
    hit.point = toVec3(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toVec3(cb.m_hitNormalWorld));
    // How far the sphere's centre travelled, not the distance to the point: a radius of 0.5 swept
    // straight at a wall 10 away stops at 9.5.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.body = idOf(cb.m_hitCollisionObject);
    hit.userValue = userValue(hit.body);
    return hit;
}

std::vector<BodyId> PhysicsWorld::overlapSphere(
    const Vec3& center, float radius, uint32_t layerMask, QueryTriggers triggers) const
{
    struct Callback : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* probe = nullptr;
        uint32_t layers = 0;
        QueryTriggers triggerMode = QueryTriggers::Ignore;
        std::vector<const btCollisionObject*> found;

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return world->queryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layers, triggerMode);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
            const btCollisionObjectWrapper* b, int, int) override
        {
            // Bullet also reports near misses within its contact margin, with a positive distance;
            // those do not overlap.
            if (cp.getDistance() <= 0.0f) {
                // Bullet may pass the probe as either object, so the other one is picked.
                found.push_back(a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject());
            }
            return 0.0f;
        }
    };
    std::vector<BodyId> result;
    if (!(radius > 0.0f)) {
        return result;
    }
    btSphereShape sphere(radius);
    // The probe is not added to the world, so other queries and steps do not meet it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Callback cb;
    cb.world = this;
    cb.probe = &probe;
    cb.layers = layerMask;
    cb.triggerMode = triggers;
    world_->contactTest(&probe, cb);
    for (const btCollisionObject* o : cb.found) {
        // Objects that are not bodies of this world give an empty id and are dropped.
        if (const BodyId id = idOf(o)) {
            result.push_back(id);
        }
    }
    // Sorted by creation, so the result does not depend on Bullet's order. The ids were made just
    // above, so find() cannot fail here, and equal ids end up side by side for the removal of
    // repeats.
    std::sort(result.begin(), result.end(),
        [this](BodyId x, BodyId y) { return find(x)->serial < find(y)->serial; });
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace eng
