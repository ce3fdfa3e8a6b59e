/*
 * Gives a capsule collider its fields, its scaled shape and a hash of its unscaled dimensions.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

namespace eng {

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t)
{
    reflectCollider(t);
    t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

ColliderShape CapsuleCollider::shape(const Vec3& scale, MotionType) const
{
    const Vec3 s = glm::abs(scale);
    // Scale (-2, 3, 1) with the default fields gives radius 1 and height 6.
    return ColliderShape::capsule(radius * std::max(s.x, s.z), height * s.y);
}

uint64_t CapsuleCollider::geometryKey() const
{
    // The radius's hash seeds the height's, so the key depends on both.
    return hashBytes(hashBytes(kHashSeed, &radius, sizeof radius), &height, sizeof height);
}

} // namespace eng
