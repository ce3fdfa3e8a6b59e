/*
 * Moves a follow camera in lateUpdate, once there is a target and Init has created the pivot
 * object. CameraMovement eases the distance towards its default, casts upwards for a ceiling and
 * towards the near-plane corners from Extension for walls, then places the pivot and the camera. A
 * hit shortens the distance and, when very close, lowers the pivot. The touch axes are read last,
 * so they steer the next frame. distance and cullingDistance carry over between frames, which lets
 * the camera drift back gradually after an obstacle.
 */
#include "game/character/ThirdPersonCamera.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"

#include <algorithm>

namespace game {

eng::Handle<ThirdPersonCamera> ThirdPersonCamera::_instance;

void ThirdPersonCamera::reflect(eng::TypeBuilder<ThirdPersonCamera>& t)
{
    t.field("target", &ThirdPersonCamera::target)
        .field("smoothCameraRotation", &ThirdPersonCamera::smoothCameraRotation)
        .field("cullingLayer", &ThirdPersonCamera::cullingLayer)
        .field("lockCamera", &ThirdPersonCamera::lockCamera)
        .field("rightOffset", &ThirdPersonCamera::rightOffset)
        .field("defaultDistance", &ThirdPersonCamera::defaultDistance)
        .field("height", &ThirdPersonCamera::height)
        .field("smoothFollow", &ThirdPersonCamera::smoothFollow)
        .field("xMouseSensitivity", &ThirdPersonCamera::xMouseSensitivity)
        .field("yMouseSensitivity", &ThirdPersonCamera::yMouseSensitivity)
        .field("yMinLimit", &ThirdPersonCamera::yMinLimit)
        .field("yMaxLimit", &ThirdPersonCamera::yMaxLimit)
        .field("checkHeightRadius", &ThirdPersonCamera::checkHeightRadius)
        .field("clipPlaneMargin", &ThirdPersonCamera::clipPlaneMargin)
        .field("forward", &ThirdPersonCamera::forward)
        .field("xMinLimit", &ThirdPersonCamera::xMinLimit)
        .field("xMaxLimit", &ThirdPersonCamera::xMaxLimit)
        .field("cullingHeight", &ThirdPersonCamera::cullingHeight)
        .field("cullingMinDist", &ThirdPersonCamera::cullingMinDist)
        .state("offSetPlayerPivot", &ThirdPersonCamera::offSetPlayerPivot)
        .state("currentTarget", &ThirdPersonCamera::currentTarget)
        .state("targetLookAt", &ThirdPersonCamera::targetLookAt)
        .state("currentTargetPos", &ThirdPersonCamera::currentTargetPos)
        .state("current_cPos", &ThirdPersonCamera::current_cPos)
        .state("desired_cPos", &ThirdPersonCamera::desired_cPos)
        .state("_camera", &ThirdPersonCamera::_camera)
        .state("distance", &ThirdPersonCamera::distance)
        .state("mouseY", &ThirdPersonCamera::mouseY)
        .state("mouseX", &ThirdPersonCamera::mouseX)
        .state("currentHeight", &ThirdPersonCamera::currentHeight)
        .state("cullingDistance", &ThirdPersonCamera::cullingDistance)
        .statik("_instance", &ThirdPersonCamera::_instance)
        .op("Init", &ThirdPersonCamera::Init)
        .op("CameraMovement", &ThirdPersonCamera::CameraMovement);
}

ThirdPersonCamera* ThirdPersonCamera::instance()
{
    // A cached camera that no longer exists reads as null and triggers a new search; with no
    // engine or no match the result is null.
    if (!_instance.get()) {
        eng::Engine* engine = eng::Engine::currentOrNull();
        _instance.reset(engine ? engine->findFirst<ThirdPersonCamera>() : nullptr);
    }
    return _instance.get();
}

void ThirdPersonCamera::start() { Init(); }

void ThirdPersonCamera::Init()
{
    // Without a target no pivot is created here, and lateUpdate stays idle until SetMainTarget
    // supplies one.
    if (!target) {
        return;
    }
    _camera.set(getComponent<eng::Camera>());
    currentTarget.set(target.get());
    currentTargetPos = currentTarget->position() + eng::Vec3(0.0f, offSetPlayerPivot, 0.0f);
    // The pivot is a separate object, so the view can turn around the character without turning
    // the character itself.
    eng::Object& pivot = engine().createObject("targetLookAt");
    targetLookAt.set(&pivot);
    pivot.setPosition(currentTarget->position());
    pivot.setRotation(currentTarget->rotation());
    const eng::Vec3 angles = currentTarget->eulerAngles();
    // Starting from the target's own angles places the camera behind it, facing the same way.
    mouseY = angles.x;
    mouseX = angles.y;
    distance = defaultDistance;
    currentHeight = height;
}

// Changes the followed object but keeps target, to which a null or destroyed argument falls back.
// Angles, distance and pivot carry on as they are.
void ThirdPersonCamera::SetTarget(eng::Object* newTarget)
{
    currentTarget.set(newTarget && !newTarget->destroyed() ? newTarget : target.get());
}

// Unlike SetTarget, this also replaces the fallback and restarts distance, height and angles
// through Init. The object must not be null, since its angles are read at once.
void ThirdPersonCamera::SetMainTarget(eng::Object* newTarget)
{
    target.set(newTarget);
    currentTarget.set(newTarget);
    const eng::Vec3 angles = currentTarget->eulerAngles();
    mouseY = angles.x;
    mouseX = angles.y;
    Init();
}

eng::Ray ThirdPersonCamera::ScreenPointToRay(const eng::Vec3& point) const
{
    return _camera->screenPointToRay(eng::Vec2(point.x, point.y));
}

void ThirdPersonCamera::lateUpdate()
{
    if (target && targetLookAt) {
        CameraMovement();
    }
}

void ThirdPersonCamera::RotateCamera(float x, float y)
{
    mouseX += xMouseSensitivity * x;
    mouseY -= yMouseSensitivity * y;
    // A locked camera discards the pointer input just added and takes the angles of the topmost
    // parent, so it follows the whole character even when currentTarget is a part of it. The
    // return also skips the limits.
    if (lockCamera) {
        const eng::Object* root = &currentTarget.require();
        while (root->parent()) {
            root = root->parent();
        }
        const eng::Vec3 angles = root->localEulerAngles();
        mouseY = angles.x;
        mouseX = angles.y;
        return;
    }
    mouseY = ClampAngle(mouseY, yMinLimit, yMaxLimit);
    mouseX = ClampAngle(mouseX, xMinLimit, xMaxLimit);
}

// Wraps by full turns until the angle lies within -360 to 360, then clamps it: 800 becomes 440,
// then 80. min must not exceed max, as std::clamp requires. With the default yaw limits of -360
// and 360 the clamp changes nothing, so the yaw turns without a stop.
float ThirdPersonCamera::ClampAngle(float angle, float min, float max)
{
    do {
        if (angle < -360.0f) {
            angle += 360.0f;
        }
        if (angle > 360.0f) {
            angle -= 360.0f;
        }
    } while (angle < -360.0f || angle > 360.0f);
    return std::clamp(angle, min, max);
}

float ThirdPersonCamera::heightUnderCeiling(float hitDistance) const
{
    // With the two heights equal there is nothing to move between (and the share would be 0 / 0).
    const float span = cullingHeight - height;
    if (span == 0.0f) {
        return cullingHeight;
    }
    // Between the two heights this comes to hitDistance less the margin. With height 1.4 and
    // cullingHeight 0.2, a ceiling at 1.0 gives a share of (1.0 - 0.2 - 1.4) / -1.2 = 0.5 and so
    // 0.8. Nearer or farther ceilings stop at one of the two heights.
    return eng::lerpClamped(height, cullingHeight, (hitDistance - kCullingMargin - height) / span);
}

// Returns whether a ray to at least one corner was blocked, and reports through two channels: hit,
// which stays untouched when nothing is struck, and the member cullingDistance, which
// CameraMovement reads after its second call.
bool ThirdPersonCamera::CullingRayCast(const eng::Vec3& from, const ClipPlanePoints& to, eng::RaycastHit& hit,
                                       float reach, uint32_t mask)
{
    bool any = false;
    bool first = true;
    for (const eng::Vec3& corner : {to.LowerLeft, to.LowerRight, to.UpperLeft, to.UpperRight}) {
        if (const auto h = eng::Physics::raycast(from, corner - from, reach, mask)) {
            if (first || h->distance < cullingDistance) {
                cullingDistance = h->distance;
            }
            hit = *h;
            any = true;
        }
        first = false;
    }
    return any;
}

void ThirdPersonCamera::CameraMovement()
{
    if (!currentTarget) {
        return;
    }
    const float dt = engine().deltaTime();
    eng::Object& pivot = *targetLookAt;
    const eng::Vec3 pivotForward = pivot.forward();
    const eng::Vec3 pivotRight = pivot.right();
    const uint32_t mask = static_cast<uint32_t>(cullingLayer);

    // At a smoothFollow of 10 a frame of 0.02 s recovers 0.2 of the gap to the default distance.
    distance = eng::lerpClamped(distance, defaultDistance, smoothFollow * dt);
    cullingDistance = eng::lerpClamped(cullingDistance, distance, dt);
    // With forward at its default of -1 this points backwards from the pivot, and rightOffset
    // tilts it sideways. The two must not both be zero, because a zero vector cannot be
    // normalised.
    const eng::Vec3 d = glm::normalize(forward * pivotForward + rightOffset * pivotRight);

    currentTargetPos = currentTarget->position() + eng::Vec3(0.0f, offSetPlayerPivot, 0.0f);
    // The desired point sits at full height, the current one at the height the last frame ended
    // with, which may be lowered.
    desired_cPos = currentTargetPos + eng::Vec3(0.0f, height, 0.0f);
    current_cPos = currentTargetPos + eng::Vec3(0.0f, currentHeight, 0.0f);

    const eng::Camera& camera = *_camera;
    const ClipPlanePoints current = Extension::NearClipPlanePoints(camera, current_cPos + d * distance, clipPlaneMargin);
    const ClipPlanePoints desired = Extension::NearClipPlanePoints(camera, desired_cPos + d * distance, clipPlaneMargin);

    if (const auto ceiling = eng::Physics::sphereCast(currentTargetPos, checkHeightRadius, eng::axis::up,
                                                      cullingHeight + kCullingMargin, mask)) {
        cullingHeight = heightUnderCeiling(ceiling->distance);
    }

    eng::RaycastHit hit;
    // The extra reach notices a wall just behind the camera before it touches. At a distance of
    // 2.5 the reach is 2.7, and a hit at 2.0 pulls the camera in to 1.8.
    if (CullingRayCast(desired_cPos, desired, hit, distance + kCullingMargin, mask)) {
        distance = hit.distance - kCullingMargin;
        if (distance < defaultDistance) {
            // A scene that sets no squeeze distance drops the pivot only on contact.
            const float t = cullingMinDist > 0.0f ? (hit.distance - cullingMinDist) / cullingMinDist
                                                  : (hit.distance > 0.0f ? 1.0f : 0.0f);
            // With a cullingMinDist of 0.1, a hit at 0.2 or beyond keeps the full height, one at
            // 0.15 gives a share of 0.5, and one at 0.1 or nearer drops the pivot to
            // cullingHeight.
            currentHeight = eng::lerpClamped(cullingHeight, height, t);
            current_cPos = currentTargetPos + eng::Vec3(0.0f, currentHeight, 0.0f);
        }
    } else {
        currentHeight = height;
    }

    // This test starts from the pivot height just settled. The clamp keeps the camera from passing
    // in front of the pivot or beyond its default distance.
    if (CullingRayCast(current_cPos, current, hit, distance, mask)) {
        distance = std::clamp(cullingDistance, 0.0f, defaultDistance);
    }

    // Adding the camera's own sideways offset to the look point cancels it in the view direction,
    // so the camera looks parallel to the pivot's forward axis and does not turn inwards when
    // rightOffset is set.
    const eng::Vec3 lookPoint = current_cPos + pivotForward * kLookAhead + pivotRight * glm::dot(d * distance, pivotRight);
    pivot.setPosition(current_cPos);
    // The camera is placed with the axes read at the top of this method, so this turn shows in its
    // position one frame later.
    pivot.setRotation(eng::slerpClamped(pivot.rotation(), eng::quatFromEuler(eng::Vec3(mouseY, mouseX, 0.0f)),
                                        smoothCameraRotation * dt));
    eng::Object& self = transform();
    self.setPosition(current_cPos + d * distance);
    self.setRotation(eng::lookRotation(lookPoint - self.position()));

    eng::Input& input = eng::input();
    RotateCamera(input.touchAxis("Mouse X"), input.touchAxis("Mouse Y"));
}

} // namespace game
