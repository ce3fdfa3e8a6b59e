#pragma once
#include "engine/core/Math.h"

namespace eng {
class Camera;
}

namespace game {

// The corners of a camera's near-plane rectangle in world space.
struct ClipPlanePoints {
    eng::Vec3 UpperLeft{0.0f};
    eng::Vec3 UpperRight{0.0f};
    eng::Vec3 LowerLeft{0.0f};
    eng::Vec3 LowerRight{0.0f};
};

// Camera geometry the follow camera's wall tests use.
class Extension {
public:
    // The near-plane corners of `camera`, turned as it is now but placed at `pos`, with the
    // rectangle enlarged by `clipPlaneMargin` (0.1: 10 % larger).
    static ClipPlanePoints NearClipPlanePoints(const eng::Camera& camera, const eng::Vec3& pos, float clipPlaneMargin);
};

} // namespace game
