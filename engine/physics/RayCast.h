#pragma once
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace eng {

// Casts the segment from → to through the world as btCollisionWorld::rayTest does (same filters,
// same results reported to the callback), with exact tests for boxes, spheres and capsules, also
// inside compounds; other shapes go through Bullet's own ray test. A convex collider the ray
// starts inside is not reported.
void exactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
    btCollisionWorld::RayResultCallback& result);

} // namespace eng
