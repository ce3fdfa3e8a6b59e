#include "engine/physics/BoxCollider.h"

namespace eng {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t)
{
    reflectCollider(t);
    t.field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape(const Vec3& scale, MotionType) const { return ColliderShape::box(size * glm::abs(scale)); }

uint64_t BoxCollider::geometryKey() const { return hashBytes(kHashSeed, &size, sizeof size); }

} // namespace eng
