/*
 * Casts a segment through Bullet collision objects and reports entries to a RayResultCallback,
 * with closed-form tests for boxes, spheres and capsules. Walk serves both exactRayTest overloads:
 * one has the broadphase feed it objects, the other goes through a list such as
 * gatherRayCandidates makes. For an object, visit culls by bounds, then cast descends compounds
 * and picks primitiveHit or Bullet's own test. They share the callback's m_closestHitFraction: a
 * hit that lowers it shortens the reach for the objects still to come.
 */
#include "engine/physics/RayCast.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace eng {

namespace {

// A segment o + t·d, t in 0 ... 1, in a shape's own frame.
struct Segment {
    btVector3 o;
    btVector3 d;
};

// t is a fraction of the segment, not a distance, so it compares directly with
// m_closestHitFraction.
struct Hit {
    btScalar t;
    btVector3 normal;  // outward, in the shape's frame
};

// Slab test: the segment enters the box at the latest near crossing of the three pairs of faces
// and leaves at the earliest far one. With half (1, 1, 1), o (-3, 0, 0) and d (4, 0, 0), x gives
// near 0.5 and far 1, y and z are skipped, and the hit is t 0.5 with normal (-1, 0, 0).
bool boxHit(const Segment& s, const btVector3& half, Hit& hit)
{
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar exit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these faces: there is no crossing to divide for, and a start between them
        // stays between them.
        if (s.d[i] == btScalar(0)) {
            if (s.o[i] < -half[i] || s.o[i] > half[i]) {
                return false;
            }
            continue;
        }
        const btScalar inv = btScalar(1) / s.d[i];
        btScalar near = (-half[i] - s.o[i]) * inv;
        btScalar far = (half[i] - s.o[i]) * inv;
        if (near > far) {
            std::swap(near, far);
        }
        // Strict, so on an edge or corner the lower axis gives the normal.
        if (near > enter) {
            enter = near;
            axis = i;
        }
        exit = std::min(exit, far);
        if (enter > exit) {
            return false;
        }
    }
    // A negative enter means that the start is inside or the box lies behind; axis stays -1 when d
    // is zero throughout. A start right on a face and heading inwards has enter 0 and is a hit.
    if (axis < 0 || enter < btScalar(0) || enter > btScalar(1)) {
        return false;
    }
    hit.t = enter;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[axis] = s.d[axis] > btScalar(0) ? btScalar(-1) : btScalar(1);
    return true;
}

// Entry into the sphere at centre c; false when the segment starts inside or misses it.
bool sphereHit(const Segment& s, const btVector3& c, btScalar radius, Hit& hit)
{
    // Solves |oc + t·d|² = radius² as a·t² + 2b·t + k = 0. With oc (-3, 0, 0), d (4, 0, 0) and
    // radius 1, a is 16, b -12, k 8 and disc 16, so t = (12 - 4) / 16 = 0.5.
    const btVector3 oc = s.o - c;
    const btScalar a = s.d.dot(s.d);
    const btScalar b = oc.dot(s.d);
    const btScalar k = oc.dot(oc) - radius * radius;
    // k below zero is a start inside; b of zero or more is a segment that comes no nearer to the
    // centre. The negated test keeps both a zero and a NaN a away from the division.
    if (k < btScalar(0) || b >= btScalar(0) || !(a > btScalar(0))) {
        return false;
    }
    const btScalar disc = b * b - a * k;
    if (disc < btScalar(0)) {
        return false;
    }
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (t > btScalar(1)) {
        return false;
    }
    // Rounding can put the root slightly below zero for a start on the surface.
    hit.t = std::max(t, btScalar(0));
    hit.normal = (oc + s.d * hit.t).normalized();
    return true;
}

// A capsule of the given radius around the segment ±halfHeight along the up axis.
bool capsuleHit(const Segment& s, int up, btScalar radius, btScalar halfHeight, Hit& hit)
{
    btVector3 axis(0, 0, 0);
    axis[up] = halfHeight;
    // The start is inside when it is nearer than the radius to the closest point of the core
    // segment. Ruling that out here also means that neither end sphere below contains the start.
    const btScalar along = std::min(std::max(s.o[up], -halfHeight), halfHeight);
    btVector3 nearest(0, 0, 0);
    nearest[up] = along;
    if ((s.o - nearest).length2() < radius * radius) {
        return false;
    }
    bool found = false;
    Hit part{};
    btVector3 ro = s.o;
    btVector3 rd = s.d;
    // Without the up components the side becomes a circle around the origin. A segment along the
    // axis then has a = 0 and can only enter through the ends.
    ro[up] = 0;
    rd[up] = 0;
    const btScalar a = rd.dot(rd);
    if (a > btScalar(0)) {
        const btScalar b = ro.dot(rd);
        const btScalar k = ro.dot(ro) - radius * radius;
        const btScalar disc = b * b - a * k;
        if (b < btScalar(0) && disc >= btScalar(0)) {
            // A start beyond an end but within the radius of the axis line gives a negative root,
            // clamped to 0. There h is the start's own height, outside ±halfHeight, so the side is
            // refused and the end spheres decide.
            const btScalar t = std::max((-b - std::sqrt(disc)) / a, btScalar(0));
            const btScalar h = s.o[up] + s.d[up] * t;
            if (t <= btScalar(1) && h >= -halfHeight && h <= halfHeight) {
                hit.t = t;
                hit.normal = (ro + rd * t).normalized();
                found = true;
            }
        }
    }
    for (const btVector3& end : {axis, -axis}) {
        // The side and both ends can all be crossed; the smallest t is the real entry.
        if (sphereHit(s, end, radius, part) && (!found || part.t < hit.t)) {
            hit = part;
            found = true;
        }
    }
    return found;
}

// Exact entry of the segment into a primitive in its own frame; false for a miss or another shape.
bool primitiveHit(const btCollisionShape& shape, const Segment& s, Hit& hit)
{
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        // Bullet keeps a box's extents shrunk by the collision margin; the full size has it added
        // back.
        return boxHit(s, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), hit);
    case SPHERE_SHAPE_PROXYTYPE:
        return sphereHit(s, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), hit);
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        return capsuleHit(s, capsule.getUpAxis(), capsule.getRadius(), capsule.getHalfHeight(), hit);
    }
    default: return false;
    }
}

// Must list the same types as primitiveHit: cast takes a false from there as a miss, so a type
// named only here would never be hit.
bool isPrimitive(const btCollisionShape& shape)
{
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Hits are fractions but m_lambda_max is a distance, because the inverse direction comes from a
// unit vector; length converts between them. from and to must differ for that direction to exist.
struct Walk : btBroadphaseRayCallback {
    Walk(const btVector3& rayFrom, const btVector3& rayTo, btCollisionWorld::RayResultCallback& callback)
        : from(rayFrom)
        , to(rayTo)
        , lo(rayFrom)
        , hi(rayFrom)
        , result(callback)
    {
        lo.setMin(rayTo);
        hi.setMax(rayTo);
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        length = dir.dot(to - from);
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        // Nothing can come before a hit at fraction 0.
        if (result.m_closestHitFraction == btScalar(0)) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The filter is asked here and not in visit, so gathered candidates, filtered already, are
        // not asked twice.
        if (result.needsCollision(object->getBroadphaseHandle())) {
            visit(object, *proxy);
        }
        return true;
    }

    // Tests the object when the ray reaches its bounds before the closest hit so far.
    void visit(btCollisionObject* object, const btBroadphaseProxy& proxy)
    {
        if (!TestAabbAgainstAabb2(lo, hi, proxy.m_aabbMin, proxy.m_aabbMax)) {
            return;
        }
        const btVector3 bounds[2] = {proxy.m_aabbMin, proxy.m_aabbMax};
        btScalar enter = 0;
        // Bounds entered right at a tied hit still count; the test of the shape then decides.
        const btScalar reach = tieWith ? m_lambda_max + length * btScalar(1e-5) : m_lambda_max;
        // The bounds must be entered strictly before the limit, hence the slack for ties: with
        // length 100 and the closest hit at 0.25, reach is 25.001 instead of 25.
        if (!btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, reach)) {
            return;
        }
        cast(object, *object->getCollisionShape(), object->getWorldTransform(), -1);
        m_lambda_max = length * result.m_closestHitFraction;
    }

    // child is the index within the innermost compound, or -1 for an object's own shape.
    void cast(btCollisionObject* object, const btCollisionShape& shape, const btTransform& pose, int child)
    {
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                cast(object, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
            }
            return;
        }
        if (!isPrimitive(shape)) {
            const btTransform fromTrans(btMatrix3x3::getIdentity(), from);
            const btTransform toTrans(btMatrix3x3::getIdentity(), to);
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, &shape, pose, result);
            return;
        }
        // A rigid transform keeps ratios along the segment, so t found in the shape's frame holds
        // in the world unchanged; only the normal has to be turned back.
        const btTransform inverse = pose.inverse();
        const btVector3 o = inverse * from;
        Hit hit{};
        if (!primitiveHit(shape, Segment{o, inverse * to - o}, hit) || !closer(hit.t)) {
            return;
        }
        // As Bullet does for compounds, the child index travels in the triangle index. info lives
        // on the stack, so the callback may read it only during addSingleResult.
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult local(
            object, child >= 0 ? &info : nullptr, pose.getBasis() * hit.normal, hit.t);
        result.addSingleResult(local, true);
    }

    // Whether a hit at t beats the closest so far; a tie beats tieWith's hit.
    bool closer(btScalar t) const
    {
        // Once a tied object has replaced tieWith's hit, m_collisionObject differs and further
        // ties lose, so the first in order keeps it.
        return t < result.m_closestHitFraction
            || (tieWith && t == result.m_closestHitFraction && result.m_collisionObject == tieWith);
    }

    btVector3 from;
    btVector3 to;
    btVector3 lo;  // the segment's bounds
    btVector3 hi;
    btScalar length = 0;
    const btCollisionObject* tieWith = nullptr;  // a hit the objects tested now win ties against
    btCollisionWorld::RayResultCallback& result;
};

// Whether the ray test of the shape is exact, with no part of it through Bullet's own test.
bool exactShape(const btCollisionShape& shape)
{
    if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        return isPrimitive(shape);
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (!exactShape(*compound.getChildShape(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

void exactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
    btCollisionWorld::RayResultCallback& result)
{
    // Also refuses NaN; Walk could not normalise a zero direction.
    if (!((to - from).length2() > btScalar(0))) {
        return;
    }
    Walk walk(from, to, result);
    world.getBroadphase()->rayTest(from, to, walk);
}

void gatherRayCandidates(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
    const btCollisionWorld::RayResultCallback& filter, std::vector<btCollisionObject*>& candidates)
{
    struct Gather : btBroadphaseAabbCallback {
        Gather(const btVector3& from, const btVector3& until, const btCollisionWorld::RayResultCallback& taken,
            std::vector<btCollisionObject*>& found)
            : lo(from)
            , hi(until)
            , filter(taken)
            , out(found)
        {
        }
        bool process(const btBroadphaseProxy* proxy) override
        {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Tests the proxy's own bounds again, since a broadphase may search with enlarged
            // ones.
            if (TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)
                && filter.needsCollision(object->getBroadphaseHandle())) {
                out.push_back(object);
            }
            return true;
        }
        btVector3 lo;
        btVector3 hi;
        const btCollisionWorld::RayResultCallback& filter;
        std::vector<btCollisionObject*>& out;
    };
    candidates.clear();
    Gather gather(lo, hi, filter, candidates);
    world.getBroadphase()->aabbTest(lo, hi, gather);
}

void exactRayTest(const std::vector<btCollisionObject*>& candidates, const btVector3& from, const btVector3& to,
    btCollisionWorld::RayResultCallback& result, const btCollisionObject* first)
{
    if (!((to - from).length2() > btScalar(0))) {
        return;
    }
    Walk walk(from, to, result);
    // The likely closest object goes first, so that the others' bounds mostly fall beyond its hit.
    size_t lead = static_cast<size_t>(std::find(candidates.begin(), candidates.end(), first) - candidates.begin());
    // Only hits that pass through closer can win a tie. If an object ahead of first needs Bullet's
    // test, the head start is dropped and the plain order used; the same happens when first is
    // null or not listed.
    for (size_t i = 0; i < lead && lead < candidates.size(); ++i) {
        if (!exactShape(*candidates[i]->getCollisionShape())) {
            lead = candidates.size();
        }
    }
    const btCollisionObject* leader = nullptr;
    if (lead < candidates.size()) {
        // The callback may already hold a hit, so the lead counts as leader only if its own visit
        // lowered the fraction.
        const btScalar before = result.m_closestHitFraction;
        walk.visit(candidates[lead], *candidates[lead]->getBroadphaseHandle());
        if (result.m_closestHitFraction < before) {
            leader = candidates[lead];
        }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == lead) {
            continue;
        }
        // Those before the leader in order win a tie with it, as they would have tested first.
        walk.tieWith = i < lead ? leader : nullptr;
        // At fraction 0 only an object ahead of the leader can still change the result, by a tie.
        if (result.m_closestHitFraction == btScalar(0) && !walk.tieWith) {
            return;
        }
        // Bounds are read from the object's current proxy, so candidates must still be in the
        // world.
        walk.visit(candidates[i], *candidates[i]->getBroadphaseHandle());
    }
}

} // namespace eng
