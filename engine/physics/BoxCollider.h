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

private:
    // The key of the size last keyed: the same bits give it again without hashing.
    mutable Vec3 keyedSize_{0.0f};
    mutable uint64_t keyedKey_ = 0;
};

} // namespace eng
