#pragma once
#include "engine/core/Math.h"

namespace eng {

// A half line from `origin` along the unit vector `direction`.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};

    Vec3 point(float distance) const { return origin + direction * distance; }
};

} // namespace eng
