/*
 * Builds the left-handed view and projection matrices and uses both to place a world point in
 * frame pixels.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng::gfx {

Mat4 viewMatrix(const Camera& camera)
{
    // The conjugate is the inverse only for a unit quaternion, hence the normalising.
    const Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(camera.rotation)));
    return glm::translate(inverseRotation, -camera.position);
}

Mat4 projectionMatrix(const Camera& camera, float frameAspect)
{
    const float aspect = camera.aspect > 0.0f ? camera.aspect : frameAspect;
    return glm::perspectiveLH_NO(camera.fieldOfView * kDegToRad, aspect, camera.nearClip, camera.farClip);
}

std::optional<Vec2> worldToScreen(const Camera& camera, const Vec3& world, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const float frameAspect = static_cast<float>(width) / static_cast<float>(height);
    const Vec4 clip = projectionMatrix(camera, frameAspect) * viewMatrix(camera) * Vec4(world, 1.0f);
    // clip.w is the depth along the view axis; this also keeps the division below away from zero.
    if (clip.w <= camera.nearClip * 0.5f) {
        return std::nullopt;
    }
    const Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
    // NDC y points up and pixels go down, so y = 1 lands on row 0.
    return Vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ndc.y * 0.5f) * static_cast<float>(height));
}

} // namespace eng::gfx
