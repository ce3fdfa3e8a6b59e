#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// A sphere centred on `center`; its radius grows with the largest axis of the world scale.
class SphereCollider : public Collider {
public:
    static void reflect(TypeBuilder<SphereCollider>& t);

    float radius = 0.5f;

protected:
    ColliderShape shape(const Vec3& scale, MotionType motion) const override;
    uint64_t geometryKey() const override;
};

} // namespace eng
