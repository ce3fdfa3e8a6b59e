/*
 * Moves an upright capsule through a Bullet world by sweeping it and stopping short of what it
 * meets. move() first leaves overlaps through recover(), then runs attempt(), which goes up,
 * sideways and down, and may run it again without the step lift to choose the better end; place()
 * then commits the result to the body. Sweeps filter the broadphase's candidates down to solid
 * colliders before the narrow phase. The grounded state carries over from one move to the next and
 * decides whether the step lift and the ground snap apply.
 */
#include "engine/physics/CharacterMover.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleSweep.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayCast.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Shorter moves count as none, which also keeps the divisions by a move's length away from zero.
constexpr float kMinMove = 1e-5f;
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
// Colliders whose bounds keep this far clear of the capsule's cannot touch it: far above the
// narrow phase's rounding, far below any gap that matters.
constexpr float kClearance = 0.005f;

// Solid colliders other than the character's own capsule.
bool blocks(const btBroadphaseProxy* proxy, const btCollisionObject* self)
{
    return proxy->m_clientObject != self && (proxy->m_collisionFilterGroup & collision::kSolidGroups) != 0
        && (proxy->m_collisionFilterMask & collision::kQuery) != 0;
}

// Whether a collider's own bounds (margins included) stay clear of the box from `lo` to `hi`.
bool clearOf(const btCollisionObject* object, const btVector3& lo, const btVector3& hi)
{
    btVector3 min;
    btVector3 max;
    // Worked out from the current transform, since the broadphase's own boxes may be larger than
    // the shape.
    object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
    for (int i = 0; i < 3; ++i) {
        if (min[i] > hi[i] + kClearance || max[i] < lo[i] - kClearance) {
            return true;
        }
    }
    return false;
}

// Whether a triangle keeps `gap` clear of the box of that centre and half extents: some axis of
// the box, of the triangle's plane or across their edges parts them.
bool triangleClearOf(const btVector3* triangle, const btVector3& center, const btVector3& half, float gap)
{
    // With the box's centre as origin, the box covers -reach to reach on each axis tested, so one
    // number describes it.
    const btVector3 v[3] = {triangle[0] - center, triangle[1] - center, triangle[2] - center};
    const auto parts = [&](const btVector3& axis) {
        const float length = axis.length();
        // Parallel edges give a zero axis, which parts nothing; answering false keeps the triangle
        // for the real sweep.
        if (length < 1e-6f) {
            return false;
        }
        const float a = axis.dot(v[0]);
        const float b = axis.dot(v[1]);
        const float c = axis.dot(v[2]);
        // The axis is not normalised, so the gap is scaled by its length. For half extents of 1,
        // axis (0, 2, 0) and gap 0.1, reach is 2.2; a triangle lying at y = 1.2 projects to 2.4
        // and is clear.
        const float reach = half.x() * std::abs(axis.x()) + half.y() * std::abs(axis.y()) + half.z() * std::abs(axis.z()) + gap * length;
        return std::min({a, b, c}) > reach || std::max({a, b, c}) < -reach;
    };
    const btVector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    if (parts(edges[0].cross(edges[1]))) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        btVector3 boxAxis(0.0f, 0.0f, 0.0f);
        boxAxis[i] = 1.0f;
        if (parts(boxAxis)) {
            return true;
        }
        for (const btVector3& edge : edges) {
            if (parts(boxAxis.cross(edge))) {
                return true;
            }
        }
    }
    return false;
}

// Closest hit of the capsule moving towards a surface; surfaces it moves along or away from are
// ignored so that a capsule resting against them can still leave.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    // The two points must differ for the direction to exist; sweep() returns early for moves below
    // kMinMove.
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me)
        : ClosestConvexResultCallback(from, to)
        , self(me)
        , dir((to - from).normalized())
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Returning the unchanged fraction leaves the search as it was. Moving along (1, 0, 0)
        // over a floor with normal (0, 1, 0) gives 0 and is ignored; moving straight down gives -1
        // and counts.
        if (n.dot(dir) > -1e-3f) {
            return m_closestHitFraction;
        }
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self;
    btVector3 dir;
};

// Hands each proxy that the swept box meets to the narrow phase, as the world's own sweep does, with
// the capsule's box at the origin given rather than worked out again, and without the colliders
// that stay clear of the whole sweep. Boxes and mesh triangles get the capsule's exact sweep.
struct CastCallback : btBroadphaseRayCallback {
    // The boxes are only shifted by the origins of the two transforms, so both must be unrotated.
    CastCallback(const btCapsuleShape* shape, const btTransform& from, const btTransform& to, const btVector3& boxMin,
        const btVector3& boxMax, btCollisionWorld::ConvexResultCallback& cb)
        : shape(shape)
        , from(from)
        , to(to)
        , result(cb)
        , motion{from.getOrigin(), shape->getHalfHeight(), shape->getRadius(), to.getOrigin() - from.getOrigin()}
    {
        sweptMin = from.getOrigin() + boxMin;
        sweptMax = from.getOrigin() + boxMax;
        sweptMin.setMin(to.getOrigin() + boxMin);
        sweptMax.setMax(to.getOrigin() + boxMax);
        const btVector3 delta = to.getOrigin() - from.getOrigin();
        const btVector3 dir = delta.fuzzyZero() ? btVector3(0.0f, 0.0f, 0.0f) : delta.normalized();
        for (int i = 0; i < 3; ++i) {
            // The broadphase's ray test wants inverse directions and the ray's length. A zero
            // component gets a huge inverse instead of a division by zero: offset (3, 0, 4) has
            // direction (0.6, 0, 0.8) and length 5.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(delta);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        // Nothing can come before a hit at fraction 0.
        if (result.m_closestHitFraction == 0.0f) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle()) || clearOf(object, sweptMin, sweptMax)) {
            return true;
        }
        btCollisionShape* target = object->getCollisionShape();
        if (target->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            castAgainstMesh(object, static_cast<btBvhTriangleMeshShape*>(target));
            return true;
        }
        if (target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(target);
            SweepContact contact;
            const SweepResult swept = sweepCapsuleBox(
                motion, object->getWorldTransform(), box->getHalfExtentsWithoutMargin(), box->getMargin(), contact);
            // The base callback takes whatever it is given as the new closest hit, so farther ones
            // have to be dropped here.
            if (swept == SweepResult::Hit && contact.fraction < result.m_closestHitFraction) {
                btCollisionWorld::LocalConvexResult hit(object, nullptr, contact.normal, contact.point, contact.fraction);
                result.addSingleResult(hit, true);
            }
            // A miss is final as well; only a start inside the box goes on to the general cast
            // below.
            if (swept != SweepResult::Inside) {
                return true;
            }
        }
        btCollisionWorld::objectQuerySingle(shape, from, to, object, target, object->getWorldTransform(), result, 0.0f);
        return true;
    }

    // The world's own sweep against a triangle mesh, in the mesh's frame, without the triangles
    // that stay clear of the swept box.
    void castAgainstMesh(const btCollisionObject* object, btBvhTriangleMeshShape* mesh)
    {
        const btTransform& meshToWorld = object->getWorldTransform();
        const btTransform worldToMesh = meshToWorld.inverse();
        const btVector3 fromLocal = worldToMesh * from.getOrigin();
        const btVector3 toLocal = worldToMesh * to.getOrigin();
        btVector3 boxMin;
        btVector3 boxMax;
        // The capsule's box is taken in the mesh's axes, as a turned mesh sees the capsule tilted.
        shape->getAabb(btTransform(worldToMesh.getBasis() * to.getBasis()), boxMin, boxMax);
        btVector3 lo = fromLocal;
        btVector3 hi = fromLocal;
        lo.setMin(toLocal);
        hi.setMax(toLocal);
        // Centre and half extents of the whole swept box. A path from x = 0 to 4 with a capsule
        // box of -0.5 to 0.5 spans -0.5 to 4.5: centre 2, half extent 2.5.
        MeshCastCallback triangles(*this, object, meshToWorld, mesh->getMargin(), 0.5f * (lo + boxMin + hi + boxMax),
            0.5f * (hi + boxMax - lo - boxMin));
        // Starts from the closest hit so far, so that triangles behind an earlier collider are not
        // reported.
        triangles.m_hitFraction = result.m_closestHitFraction;
        triangles.m_allowedPenetration = 0.0f;
        mesh->performConvexcast(&triangles, fromLocal, toLocal, boxMin, boxMax);
    }

    // Casts against the triangles that come near the swept box and passes their hits on as the
    // world's sweep does.
    struct MeshCastCallback : btTriangleConvexcastCallback {
        MeshCastCallback(CastCallback& cast, const btCollisionObject* object, const btTransform& meshToWorld, float margin,
            const btVector3& boxCenter, const btVector3& boxHalf)
            : btTriangleConvexcastCallback(cast.shape, cast.from, cast.to, meshToWorld, margin)
            , result(cast.result)
            , motion(cast.motion)
            , object(object)
            , boxCenter(boxCenter)
            , boxHalf(boxHalf)
        {
        }
        void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
        {
            // Corners come without the mesh's margin, so it is added to the gap; otherwise a
            // triangle touched only by its margin would be lost.
            if (triangleClearOf(triangle, boxCenter, boxHalf, kClearance + m_triangleCollisionMargin)) {
                return;
            }
            // The filter above works in the mesh's frame, but the capsule's motion is in world
            // space.
            const btVector3 corners[3] = {m_triangleToWorld * triangle[0], m_triangleToWorld * triangle[1],
                m_triangleToWorld * triangle[2]};
            SweepContact contact;
            const SweepResult swept = sweepCapsuleTriangle(motion, corners, m_triangleCollisionMargin, contact);
            if (swept == SweepResult::Inside) {
                // Bullet's own cast reports what it finds through reportHit() too, so both routes
                // end in the same result.
                btTriangleConvexcastCallback::processTriangle(triangle, partId, triangleIndex);
            } else if (swept == SweepResult::Hit && contact.fraction < m_hitFraction) {
                // Takes the fraction that the result settles on, not the contact's: if the result
                // ignores a surface the capsule moves along, its old fraction comes back and
                // farther triangles still count.
                m_hitFraction = reportHit(contact.normal, contact.point, contact.fraction, partId, triangleIndex);
            }
        }
        btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int partId, int triangleIndex) override
        {
            if (fraction > result.m_closestHitFraction) {
                return fraction;
            }
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = partId;
            info.m_triangleIndex = triangleIndex;
            btCollisionWorld::LocalConvexResult hit(object, &info, normal, point, fraction);
            return result.addSingleResult(hit, true);
        }
        btCollisionWorld::ConvexResultCallback& result;
        const CapsuleMotion& motion;
        const btCollisionObject* object;
        btVector3 boxCenter;
        btVector3 boxHalf;
    };
    const btCapsuleShape* shape;
    // Held by reference: the transforms must outlive the cast, as the locals in sweep() do.
    const btTransform& from;
    const btTransform& to;
    btCollisionWorld::ConvexResultCallback& result;
    CapsuleMotion motion;
    btVector3 sweptMin;
    btVector3 sweptMax;
};

// Finds whether any solid collider comes near the capsule's box.
struct NearCallback : btBroadphaseAabbCallback {
    NearCallback(const btCollisionObject* me, const btVector3& lo, const btVector3& hi)
        : self(me), lo(lo), hi(hi)
    {
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        // Once set, near stays set, even if the broadphase calls again after being told to stop.
        near = near || (blocks(proxy, self) && !clearOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), lo, hi));
        return !near;
    }
    const btCollisionObject* self;
    btVector3 lo;
    btVector3 hi;
    bool near = false;
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me)
        : ClosestRayResultCallback(from, to)
        , self(me)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
    const btCollisionObject* self;
};

// Deepest penetration of the capsule into a solid collider.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCallback(const btCollisionObject* me)
        : self(me)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
        const btCollisionObjectWrapper*, int, int) override
    {
        if (cp.getDistance() < depth) {
            depth = cp.getDistance();
            // Bullet's normal points from the second object to the first, so it is turned round
            // when the capsule is the second; push thus leads the capsule out.
            push = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0.0f;
    }
    const btCollisionObject* self;
    // Distances are negative in an overlap. Starting just below zero makes mere touching count as
    // no penetration.
    btScalar depth = -1e-4f;
    btVector3 push{0.0f, 0.0f, 0.0f};
};

} // namespace

CharacterSettings defaultCharacterSettings()
{
    CharacterSettings s;
    s.radius = 0.5f;
    s.height = 2.0f;
    // Half the height above the position, which puts the capsule's lower tip at the position
    // itself.
    s.center = Vec3(0.0f, 1.0f, 0.0f);
    s.stepOffset = 0.3f;
    s.slopeLimit = 45.0f;
    s.skinWidth = 0.02f;
    s.layer = 0;
    s.userValue = 0;
    return s;
}

CharacterMover::CharacterMover(PhysicsWorld& world, const CharacterSettings& settings, const Vec3& position)
    : world_(world)
    , settings_(settings)
{
    // The radius is settled first because the height depends on it: radius 0.5 with height 0.6
    // becomes height 1, a plain sphere.
    settings_.radius = settings_.radius > 0.0f ? settings_.radius : 0.5f;
    settings_.height = std::max(settings_.height, 2.0f * settings_.radius);
    settings_.stepOffset = std::max(settings_.stepOffset, 0.0f);
    settings_.slopeLimit = std::clamp(settings_.slopeLimit, 0.0f, 90.0f);
    settings_.skinWidth = std::max(settings_.skinWidth, 0.002f);
    // Compared with a unit normal's y, which is the cosine of the slope. The small slack keeps
    // ground exactly at the limit walkable: 45 degrees give about 0.7070.
    minGroundY_ = std::cos(settings_.slopeLimit * kDegToRad) - 1e-4f;
    body_ = world_.createCharacterBody(settings_.radius, settings_.height, settings_.center, settings_.layer,
        settings_.userValue);
    btVector3 castMin;
    btVector3 castMax;
    // The capsule never turns, so its bounds at the origin are worked out once and serve each
    // later sweep.
    world_.objectOf(body_)->getCollisionShape()->getAabb(btTransform::getIdentity(), castMin, castMax);
    castMin_ = toVec3(castMin);
    castMax_ = toVec3(castMax);
    place(position + settings_.center);
}

CharacterMover::~CharacterMover() { world_.destroyBody(body_); }

void CharacterMover::setPosition(const Vec3& position)
{
    place(position + settings_.center);
    // A teleported capsule has no known ground, so the next move neither lifts nor snaps it.
    grounded_ = false;
    flags_ = CollisionFlags::None;
}

void CharacterMover::place(const Vec3& center)
{
    position_ = center - settings_.center;
    btCollisionObject* object = world_.objectOf(body_);
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    if (object->getBroadphaseHandle()) {
        // Refreshes the broadphase at once, so that queries made before the next simulation step
        // find the capsule in its new place.
        world_.bullet().updateSingleAabb(object);
    }
}

bool CharacterMover::walkable(const Vec3& normal) const { return normal.y >= minGroundY_; }

CharacterMover::Hit CharacterMover::sweep(const Vec3& from, const Vec3& delta) const
{
    Hit result;
    const float length = glm::length(delta);
    if (length < kMinMove) {
        return result;
    }
    // Reaches a skin width further, so that even short moves keep the gap.
    const float reach = length + settings_.skinWidth;
    const btCollisionObject* self = world_.objectOf(body_);
    const btTransform start(btQuaternion::getIdentity(), toBt(from));
    const btTransform end(btQuaternion::getIdentity(), toBt(from + delta * (reach / length)));
    SweepCallback cb(start.getOrigin(), end.getOrigin(), self);
    const btVector3 boxMin = toBt(castMin_);
    const btVector3 boxMax = toBt(castMax_);
    CastCallback cast(static_cast<const btCapsuleShape*>(self->getCollisionShape()), start, end, boxMin, boxMax, cb);
    world_.bullet().getBroadphase()->rayTest(start.getOrigin(), end.getOrigin(), cast, boxMin, boxMax);
    if (cb.hasHit()) {
        result.hit = true;
        // Measured along the lengthened reach, so it can exceed the move asked for: length 0.1 and
        // skin 0.02 sweep 0.12, and a fraction of 0.9 means 0.108. Callers compare it with their
        // own length.
        result.distance = cb.m_closestHitFraction * reach;
        result.normal = glm::normalize(toVec3(cb.m_hitNormalWorld));
        result.point = toVec3(cb.m_hitPointWorld);
    }
    return result;
}

float CharacterMover::travelTo(const Hit& hit, const Vec3& dir) const
{
    // Stop a skin width away along the surface normal; back off if already closer than that.
    const float facing = std::max(-glm::dot(dir, hit.normal), 0.1f);
    // A slanted approach must stop earlier to keep the same gap. With skin 0.02 and distance 0.5,
    // head-on travel is 0.48, and at 60 degrees from the normal (facing 0.5) it is 0.46. The lower
    // bound on facing limits this to ten skins, and backing off never exceeds one.
    return std::max(hit.distance - settings_.skinWidth / facing, -settings_.skinWidth);
}

// Sets normal only when it returns true. An edge's own normal may be too steep although the
// capsule rests on it, so a second look is taken at the floor below.
bool CharacterMover::standsOn(const Vec3& center, const Hit& hit, Vec3& normal) const
{
    if (walkable(hit.normal)) {
        normal = hit.normal;
        return true;
    }
    // Resting on an edge: ground if walkable ground lies at most a step below the edge.
    const float sphereDrop = settings_.height * 0.5f - settings_.radius;
    const btVector3 from = toBt(center - Vec3(0.0f, sphereDrop, 0.0f));
    // Runs from the lower sphere's centre to a little beyond the deepest floor accepted: 0.5 +
    // 0.02 + 0.3 + 0.05 = 0.87 with the default settings.
    const btVector3 to =
        from - btVector3(0.0f, settings_.radius + settings_.skinWidth + settings_.stepOffset + 0.05f, 0.0f);
    RayCallback cb(from, to, world_.objectOf(body_));
    exactRayTest(world_.bullet(), from, to, cb);
    if (!cb.hasHit()) {
        return false;
    }
    Vec3 floor = glm::normalize(toVec3(cb.m_hitNormalWorld));
    // The slope is judged the same whichever way the surface faces.
    floor = floor.y < 0.0f ? -floor : floor;
    // With a step of 0.3, an edge 0.25 above the floor counts as ground and one 0.4 above it does
    // not.
    if (!walkable(floor) || hit.point.y - cb.m_hitPointWorld.y() > settings_.stepOffset + 0.01f) {
        return false;
    }
    normal = floor;
    return true;
}

// Expects center to be where the body stands, since the tests read the body's transform. The body
// is moved along with center, and move() later settles it through place().
Vec3 CharacterMover::recover(Vec3 center) const
{
    btCollisionObject* object = world_.objectOf(body_);
    for (int i = 0; i < kRecoverIterations; ++i) {
        // Nothing near the capsule: nothing to push it out of.
        btVector3 lo;
        btVector3 hi;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
        NearCallback near(object, lo, hi);
        world_.bullet().getBroadphase()->aabbTest(lo, hi, near);
        if (!near.near) {
            break;
        }
        PenetrationCallback cb(object);
        world_.bullet().contactTest(object, cb);
        if (cb.depth >= -1e-4f) {
            break;
        }
        // Goes a quarter of a skin beyond the overlap, so as not to end exactly touching: depth
        // -0.01 with skin 0.02 moves 0.015.
        center += toVec3(cb.push) * (-cb.depth + 0.25f * settings_.skinWidth);
        // The next round measures from the body, which therefore has to follow.
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    }
    return center;
}

// Spends delta in up to kSlideIterations sweeps, each time turning what is left along the surface
// met. Only flags are added to; the body stays where it is.
Vec3 CharacterMover::slide(Vec3 center, const Vec3& delta, bool horizontal, CollisionFlags& flags) const
{
    Vec3 remaining = delta;
    Vec3 planes[2];
    int planeCount = 0;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(remaining);
        if (length < kMinMove) {
            break;
        }
        const Vec3 dir = remaining / length;
        const Hit hit = sweep(center, remaining);
        const float travel = hit.hit ? travelTo(hit, dir) : length;
        // The sweep looks a skin width past the move, so a hit may still leave room for all of it.
        if (travel >= length) {
            center += remaining;
            break;
        }
        // Travel can be negative here, which backs the capsule off to restore the gap.
        center += dir * travel;

        Vec3 n = hit.normal;
        const bool wall = !walkable(n);
        if (wall) {
            flags |= n.y < -0.1f ? CollisionFlags::Above : CollisionFlags::Sides;
        }
        // Sideways, steep surfaces are upright walls so that the capsule never rides up them.
        if (horizontal && wall) {
            n.y = 0.0f;
            // A flat overhang has no sideways part left to slide along, so the move ends.
            if (glm::length(n) < 1e-4f) {
                break;
            }
            n = glm::normalize(n);
        }
        // Backing off does not lengthen the rest of the move: length 0.1 with travel -0.02 leaves
        // 0.1, not 0.12.
        const Vec3 left = dir * (length - std::max(travel, 0.0f));
        // Removes the part that runs into the surface: (1, 0, 0) left against normal (-0.6, 0,
        // 0.8) becomes (0.64, 0, 0.48).
        Vec3 next = left - n * glm::dot(left, n);
        if (planeCount == 1 && glm::dot(next, planes[0]) < -1e-6f) {
            // Sliding off the second surface would lead back into the first, so only the line they
            // share remains. Two upright walls share a vertical line, along which a level move has
            // no part, so the capsule stops in the corner.
            const Vec3 crease = glm::cross(planes[0], n);
            const float creaseLength = glm::length(crease);
            next = creaseLength < 1e-4f ? Vec3(0.0f) : crease * (glm::dot(left, crease) / (creaseLength * creaseLength));
        } else if (planeCount == 2) {
            break;
        }
        planes[std::min(planeCount, 1)] = n;
        planeCount = std::min(planeCount + 1, 2);
        // Stops once nothing is left or the slide turns against the requested move, which would
        // make the capsule jitter in tight corners.
        if (glm::dot(next, delta) <= 0.0f) {
            break;
        }
        remaining = next;
    }
    return center;
}

// Works out a whole move without touching the mover's state, so that move() can compare two
// outcomes. The four distances are zero or more: up and fall come from the offset, lift is a
// temporary rise for steps, and snap is extra reach to find ground.
CharacterMover::Attempt CharacterMover::attempt(
    const Vec3& start, const Vec3& horizontal, float up, float fall, float lift, float snap) const
{
    Attempt a;
    Vec3 c = start;

    float lifted = 0.0f;
    const float rise = lift + up;
    if (rise > 0.0f) {
        const Hit hit = sweep(c, Vec3(0.0f, rise, 0.0f));
        // Limited to the rise, because a hit in the sweep's extra skin width can allow more than
        // was asked.
        const float travel = hit.hit ? std::min(travelTo(hit, Vec3(0.0f, 1.0f, 0.0f)), rise) : rise;
        c.y += travel;
        // A ceiling that only cuts the step lift short is not reported.
        if (travel < rise && up > 0.0f) {
            a.flags |= CollisionFlags::Above;
        }
        // The part of the rise that has to be given back: a lift of 0.3 under a ceiling that
        // allows 0.1 gives back 0.1.
        lifted = std::max(0.0f, travel - up);
    }

    if (glm::length(horizontal) > kMinMove) {
        c = slide(c, horizontal, true, a.flags);
    }

    const float drop = lifted + fall;
    // Only drop is owed; the snap part is used just to reach ground, which keeps the capsule on
    // stairs and slopes going down. With lifted 0.3, fall 0.05 and snap 0.3, ground is sought
    // within 0.65, but without any the capsule sinks 0.35.
    const float probe = drop + snap;
    if (probe > 0.0f) {
        const Vec3 down(0.0f, -1.0f, 0.0f);
        const Hit hit = sweep(c, down * probe);
        const float travel = hit.hit ? travelTo(hit, down) : probe;
        if (travel >= probe) {
            c.y -= drop;
        } else {
            const Vec3 landed = c + down * travel;
            Vec3 normal;
            if (standsOn(landed, hit, normal)) {
                c = landed;
                a.grounded = true;
                a.groundNormal = normal;
                a.flags |= CollisionFlags::Below;
            } else if (travel > drop) {
                // The steep surface was met only in the snap part, beyond the drop owed, so it
                // does not matter.
                c.y -= drop;
            } else {
                a.flags |= CollisionFlags::Sides;
                // Slides down the steep surface with what is left of the drop: 0.35 owed and 0.1
                // travelled leave 0.25. Normals are not flattened here, or the capsule could not
                // follow the slope.
                c = slide(landed, down * (drop - (c.y - landed.y)), false, a.flags);
            }
        }
    }
    a.center = c;
    return a;
}

CollisionFlags CharacterMover::move(const Vec3& offset)
{
    const Vec3 start = recover(position_ + settings_.center);
    const Vec3 horizontal(offset.x, 0.0f, offset.z);
    const float up = std::max(offset.y, 0.0f);
    const float fall = std::max(-offset.y, 0.0f);
    const bool walking = glm::length(horizontal) > kMinMove;
    const float lift = grounded_ && up == 0.0f && walking ? settings_.stepOffset : 0.0f;
    // Any upward offset turns lift and snap off, otherwise a jump would be pulled straight back to
    // the ground.
    const float snap = grounded_ && up == 0.0f ? settings_.stepOffset : 0.0f;

    // Walking tries the move lifted by a step first; the plain move wins when the lifted one
    // ends off the ground, or gets no further (against a wall, or with the lifted head against
    // something overhead).
    Attempt a = attempt(start, horizontal, up, fall, lift, snap);
    if (lift > 0.0f && (!a.grounded || hasFlag(a.flags, CollisionFlags::Sides) || hasFlag(a.flags, CollisionFlags::Above))) {
        const Attempt flat = attempt(start, horizontal, up, fall, 0.0f, snap);
        // Cannot be a zero vector, as lift is above zero only when walking.
        const Vec3 dir = glm::normalize(horizontal);
        // Near ties go to the plain move. At a ledge where it gets 0.04 and the lifted one 0.10,
        // the lifted result stays.
        const bool further = glm::dot(flat.center - start, dir) >= glm::dot(a.center - start, dir) - 1e-4f;
        const bool climbedOffGround = !a.grounded && a.center.y > start.y + 1e-4f;
        // A lifted move that ends higher but off the ground loses in any case, so the lift cannot
        // carry the capsule into the air. Otherwise the plain move must itself end on the ground
        // to win.
        if (climbedOffGround || (flat.grounded && (!a.grounded || further))) {
            a = flat;
        }
    }
    place(a.center);
    flags_ = a.flags;
    grounded_ = a.grounded;
    groundNormal_ = a.grounded ? a.groundNormal : Vec3(0.0f, 1.0f, 0.0f);
    return flags_;
}

} // namespace eng
