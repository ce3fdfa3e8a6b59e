#pragma once
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <vector>

namespace eng {

// Casts the segment from → to through the world as btCollisionWorld::rayTest does (same filters,
// same results reported to the callback), with exact tests for boxes, spheres and capsules, also
// inside compounds; other shapes go through Bullet's own ray test. A convex collider the ray
// starts inside is not reported.
void exactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
    btCollisionWorld::RayResultCallback& result);

// The objects whose bounds overlap lo ... hi and that the filter's needsCollision takes: every
// object a ray within those bounds can hit.
void gatherRayCandidates(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
    const btCollisionWorld::RayResultCallback& filter, std::vector<btCollisionObject*>& candidates);

// exactRayTest over gathered candidates only, with the result of testing them in their order; the
// ray must lie within the bounds they were gathered over, and the callback's filter is not asked
// again. first, when among them, is tested before the others: the likely closest hit, which spares
// the tests of the objects beyond it. The callback must keep the closest hit (ClosestRayResultCallback).
void exactRayTest(const std::vector<btCollisionObject*>& candidates, const btVector3& from, const btVector3& to,
    btCollisionWorld::RayResultCallback& result, const btCollisionObject* first = nullptr);

} // namespace eng
