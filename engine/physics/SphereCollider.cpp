/*
 * Gives physics a sphere's reflected radius, its scaled shape and a hash of the unscaled radius.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace eng {

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t)
{
    reflectCollider(t);
    t.field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape(const Vec3& scale, MotionType) const
{
    // Without abs, scale (-2, 1, 1) would give 1, not 2.
    const Vec3 s = glm::abs(scale);
    return ColliderShape::sphere(radius * std::max({s.x, s.y, s.z}));
}

uint64_t SphereCollider::geometryKey() const { return hashBytes(kHashSeed, &radius, sizeof radius); }

} // namespace eng
