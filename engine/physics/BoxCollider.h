#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// A box centred on `center`, `size` long along the object's axes, times its world scale.
class BoxCollider : public Collider {
public:
    static void reflect(TypeBuilder<BoxCollider>& t);

    Vec3 size{1.0f};

protected:
    ColliderShape shape(const Vec3& scale, MotionType motion) const override;
    uint64_t geometryKey() const override;
};

} // namespace eng
