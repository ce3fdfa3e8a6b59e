#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class VehicleController;

// A wheel of the VehicleController on a parent object. The object's local position (as the scene
// places it) is where the suspension hangs from; while the vehicle drives, the object is moved to
// the wheel's centre, turned by steering and rolling. Lengths in metres.
class VehicleWheel : public Component {
public:
    static void reflect(TypeBuilder<VehicleWheel>& t);

    float radius = 0.33f;
    float suspensionRestLength = 0.35f;
    float suspensionTravel = 0.2f;       // how far the spring compresses or stretches from rest
    float suspensionStiffness = 25.0f;   // per kg of vehicle: sag = g / (4 × stiffness)
    float dampingCompression = 3.5f;
    float dampingRelaxation = 2.5f;
    float frictionSlip = 2.0f;           // grip: friction coefficient on the suspension force
    float rollInfluence = 0.1f;          // 0 side forces at the centre of mass, 1 at the ground
    bool steered = false;
    bool driven = true;
    bool braked = true;
    bool handbraked = false;

    // What the simulation found at the last step.
    bool isGrounded() const { return grounded_; }
    Vec3 contactPoint() const { return contactPoint_; }
    float suspensionLength() const { return suspensionLength_; }
    float steerAngle() const { return steerAngle_; }  // radians, positive to the right
    float rotation() const { return rotation_; }      // radians rolled forwards
    float skid() const { return skid_; }              // 1 rolling, towards 0 sliding

    void awake() override;

private:
    friend class VehicleController;

    // The pose the scene gave the object, kept while the picture moves.
    Vec3 restPosition_{0.0f};
    Quat restRotation_ = identityQuat();
    bool grounded_ = false;
    Vec3 contactPoint_{0.0f};
    float suspensionLength_ = 0.0f;
    float steerAngle_ = 0.0f;
    float rotation_ = 0.0f;
    float skid_ = 1.0f;
};

} // namespace eng
