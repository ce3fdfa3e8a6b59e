#pragma once
#include "engine/core/Math.h"

#include <optional>

namespace eng::gfx {

// A perspective camera. It looks along its local +z with +y up and +x to the right.
struct Camera {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Quat rotation = identityQuat();
    float fieldOfView = 60.0f; // vertical, in degrees
    float aspect = 0.0f;       // width over height; 0 takes the frame's
    float nearClip = 0.1f;
    float farClip = 500.0f;
};

// World to camera space, in which +z is forward, +y up and +x right.
Mat4 viewMatrix(const Camera& camera);
// Camera space to GL clip space; world +x stays on the right of the image.
Mat4 projectionMatrix(const Camera& camera, float frameAspect);
// Pixel position (origin top left, y down) of a world point in a frame, or nothing when it lies
// behind the camera.
std::optional<Vec2> worldToScreen(const Camera& camera, const Vec3& world, int width, int height);

} // namespace eng::gfx
