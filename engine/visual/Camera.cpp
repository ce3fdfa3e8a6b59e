/*
 * Turns screen points into world rays and finds the scene's main camera. Both ray overloads end in
 * the same calculation, which shares aspectFor with other callers so that rays match the picture's
 * shape. The main camera is searched for once and then remembered per thread until the scene or
 * the object structure version differs.
 */
#include "engine/visual/Camera.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace eng {

void Camera::reflect(TypeBuilder<Camera>& t)
{
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("aspect", &Camera::aspect)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane);
}

float Camera::aspectFor(Vec2 screenSize) const
{
    if (aspect > 0.0f) {
        return aspect;
    }
    return screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
}

Ray Camera::screenPointToRay(Vec2 screenPos, Vec2 screenSize) const
{
    const float w = screenSize.x > 0.0f ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0.0f ? screenSize.y : 1.0f;
    const float halfHeight = std::tan(0.5f * fieldOfView * kDegToRad);
    // Example: on an 800 by 600 screen with a 60 degree field of view, halfHeight is 0.577, so the
    // top right corner gives (0.770, 0.577, 1).
    const Vec3 local((2.0f * screenPos.x / w - 1.0f) * halfHeight * aspectFor(screenSize),
                     (1.0f - 2.0f * screenPos.y / h) * halfHeight, 1.0f);
    const Quat rotation = object().rotation();
    Ray ray;
    // The local z is exactly 1, so scaling by nearClipPlane lands on the near plane; normalizing
    // first would break that.
    ray.origin = object().position() + rotation * (local * nearClipPlane);
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Ray Camera::screenPointToRay(Vec2 screenPos) const
{
    return screenPointToRay(screenPos, engine().system<UiSystem>().screenSize());
}

// Enabling or disabling a camera can alter the answer of main(), so the remembered one must not
// outlive it.
void Camera::onEnable() { Object::structureChanged(); }

void Camera::onDisable() { Object::structureChanged(); }

namespace {

// The last answer of Camera::main, for the scene and the trees it was found in.
struct MainCamera {
    const Scene* scene = nullptr;
    uint64_t version = 0;
    Camera* camera = nullptr;
};
thread_local MainCamera lastMain;

} // namespace

Camera* Camera::main()
{
    Engine* engine = Engine::currentOrNull();
    if (!engine) {
        return nullptr;
    }
    const Scene& scene = engine->scene();
    const uint64_t version = Object::structureVersion();
    if (lastMain.scene == &scene && lastMain.version == version) {
        return lastMain.camera;
    }
    // Storing null before the search remembers a failed search too, sparing a scan of all
    // components on each call.
    lastMain = {&scene, version, nullptr};
    for (Component* c : scene.components()) {
        auto* camera = dynamic_cast<Camera*>(c);
        if (camera && camera->isActiveAndEnabled() && camera->object().compareTag("MainCamera")) {
            lastMain.camera = camera;
            break;
        }
    }
    return lastMain.camera;
}

} // namespace eng
