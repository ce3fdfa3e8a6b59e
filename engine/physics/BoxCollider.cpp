/*
 * Gives a box collider its fields, its scaled shape and a cached hash of its unscaled size.
 */
#include "engine/physics/BoxCollider.h"

#include <cstring>

namespace eng {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t)
{
    reflectCollider(t);
    t.field("size", &BoxCollider::size);
}

// A mirrored scale of -2 counts as 2.
ColliderShape BoxCollider::shape(const Vec3& scale, MotionType) const { return ColliderShape::box(size * glm::abs(scale)); }

uint64_t BoxCollider::geometryKey() const
{
    // Zero means no size has been keyed yet.
    if (keyedKey_ == 0 || std::memcmp(&size, &keyedSize_, sizeof size) != 0) {
        keyedSize_ = size;
        keyedKey_ = hashBytes(kHashSeed, &size, sizeof size);
    }
    return keyedKey_;
}

} // namespace eng
