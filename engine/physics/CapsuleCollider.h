#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// An upright capsule along the object's y axis, `height` tip to tip with its caps. The height
// scales with the world scale's y, the radius with the larger of x and z.
class CapsuleCollider : public Collider {
public:
    static void reflect(TypeBuilder<CapsuleCollider>& t);

    float radius = 0.5f;
    float height = 2.0f;

protected:
    ColliderShape shape(const Vec3& scale, MotionType motion) const override;
    uint64_t geometryKey() const override;
};

} // namespace eng
