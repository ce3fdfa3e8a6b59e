#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class Physics;
class Rigidbody;

// The driving camera, on the camera's object. Modes: 0 fixed view (at fixedViewPoint), 1 smooth
// follow (behind and above the target), 2 orbit (dragged around the target), 3 front view (at
// frontViewPoint). It follows a vehicle or a walking figure, and stays above the ground and on
// the near side of walls. Distances in metres, angles in degrees.
class VehicleCameraController : public Component {
public:
    static void reflect(TypeBuilder<VehicleCameraController>& t);

    enum Mode { FixedView = 0, SmoothFollow = 1, Orbit = 2, FrontView = 3 };

    Ref<Object> target;
    Ref<Object> fixedViewPoint;  // the target when unset
    Ref<Object> frontViewPoint;  // the target when unset
    int mode = SmoothFollow;
    float followDistance = 6.0f;
    float followHeight = 2.5f;           // above the target
    float followRotationDamping = 3.0f;  // how fast it swings behind the target, per second
    bool followVelocity = true;          // swing behind the direction of travel, not the heading
    float orbitDistance = 8.0f;
    float orbitMinDistance = 3.0f;       // how close walls and ground may pull it in
    float orbitMinVerticalAngle = 5.0f;  // lowest angle above the target's horizon

    // Fixed → front → orbit → smooth follow → fixed.
    void CameraButtonClicked();
    // The smooth follow starts again from right behind the target.
    void ResetSmoothFollow();
    // Follows the vehicle on this object with its view configuration (only the target without one).
    void viewVehicle(Object& vehicle);

    void lateUpdate() override;

private:
    void follow(const Object& t, float dt);
    void orbit(const Object& t);
    // The point on the way from `from` to `to` where a solid collider that is not the target's stops it.
    Vec3 unblocked(const Object& t, const Vec3& from, const Vec3& to, float margin) const;
    // At least `clearance` above the ground under the point; `at` is the target's position.
    Vec3 aboveGround(const Object& t, const Vec3& at, const Vec3& point, float clearance) const;
    Vec3 travelOf(const Object& t, float dt) const;
    // The rigid body the target belongs to, looked up again when the structure version moves.
    const Rigidbody* ownBody(const Object& t) const;

    int lastMode_ = -1;
    bool reset_ = true;
    float yaw_ = 0.0f;      // radians, of the smooth follow
    float height_ = 0.0f;   // of the smooth follow, world y
    float orbitYaw_ = 0.0f;    // degrees
    float orbitPitch_ = 20.0f; // degrees
    Vec3 lastTarget_{0.0f};
    const Object* lastTargetObject_ = nullptr;
    mutable Physics* physics_ = nullptr;  // the engine's, once found: systems are never taken out
    mutable const Object* ownFor_ = nullptr;
    mutable const Rigidbody* own_ = nullptr;
    mutable uint64_t ownVersion_ = 0;
};

} // namespace eng
