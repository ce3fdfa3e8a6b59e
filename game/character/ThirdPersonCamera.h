#pragma once
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/visual/Ray.h"
#include "game/character/Extension.h"

#include <cstdint>

namespace eng {
class Camera;
}

namespace game {

// A follow camera for a walking character: keeps a look-at pivot above the followed object, turns it
// from the touch layer's "Mouse X" and "Mouse Y", and places itself behind it at a smoothed
// distance, moving in before walls and lowering the pivot under ceilings.
class ThirdPersonCamera : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ThirdPersonCamera>& t);

    // Margin the ceiling and wall tests add to their reach.
    static constexpr float kCullingMargin = 0.2f;
    // Distance in front of the pivot the camera looks at.
    static constexpr float kLookAhead = 2.0f;

    // The first active camera of this type in the scene, cached.
    static ThirdPersonCamera* instance();

    eng::Ref<eng::Object> target;
    float smoothCameraRotation = 12.0f;
    int cullingLayer = 1;  // layer mask: the layers that block the camera
    bool lockCamera = false;
    float rightOffset = 0.0f;
    float defaultDistance = 2.5f;
    float height = 1.4f;
    float smoothFollow = 10.0f;
    float xMouseSensitivity = 3.0f;
    float yMouseSensitivity = 3.0f;
    float yMinLimit = -40.0f;
    float yMaxLimit = 80.0f;

    void start() override;
    void lateUpdate() override;

    void Init();
    void SetTarget(eng::Object* newTarget);
    void SetMainTarget(eng::Object* newTarget);
    eng::Ray ScreenPointToRay(const eng::Vec3& point) const;
    void RotateCamera(float x, float y);
    static float ClampAngle(float angle, float min, float max);
    void CameraMovement();
    bool CullingRayCast(const eng::Vec3& from, const ClipPlanePoints& to, eng::RaycastHit& hit, float distance,
                        uint32_t mask);

    eng::Object* pivot() const { return targetLookAt.get(); }
    // The squeezed pivot height after the upward test met a ceiling `hitDistance` above the target point.
    float heightUnderCeiling(float hitDistance) const;

private:
    static eng::Handle<ThirdPersonCamera> _instance;

    float offSetPlayerPivot = 0.0f;
    eng::Ref<eng::Object> currentTarget;
    eng::Ref<eng::Object> targetLookAt;
    eng::Vec3 currentTargetPos{0.0f};
    eng::Vec3 current_cPos{0.0f};
    eng::Vec3 desired_cPos{0.0f};
    eng::Ref<eng::Camera> _camera;
    float distance = 5.0f;
    float mouseY = 0.0f;
    float mouseX = 0.0f;
    float currentHeight = 0.0f;
    float cullingDistance = 0.0f;
    float checkHeightRadius = 0.4f;
    float clipPlaneMargin = 0.0f;
    float forward = -1.0f;
    float xMinLimit = -360.0f;
    float xMaxLimit = 360.0f;
    float cullingHeight = 0.2f;
    float cullingMinDist = 0.1f;
};

} // namespace game
