#pragma once
#include "engine/core/Handle.h"
#include "engine/physics/BodyId.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <memory>
#include <vector>

namespace eng {

class Physics;
class RaycastVehicle;
class Rigidbody;
class VehicleRaycaster;
class VehicleWheel;

// A raycast car on the Rigidbody of its object: the VehicleWheel components below it are its
// wheels. The inputs are read every physics step, inside the world's step; forces in newtons,
// speeds in metres per second, forwards along the object's +z. See docs/vehicles.md.
class VehicleController : public Component {
public:
    static void reflect(TypeBuilder<VehicleController>& t);

    VehicleController();
    ~VehicleController() override;

    float steerInput = 0.0f;      // -1 (left) ... 1 (right)
    float throttleInput = 0.0f;   // -1 (backwards) ... 1 (forwards); against the travel it brakes
    float brakeInput = 0.0f;      // 0 ... 1
    float handbrakeInput = 0.0f;  // 0 ... 1
    bool tractionControl = true;  // off: the driven wheels lose grip under power (drifting)
    float maxSteerAngle = 30.0f;  // degrees at rest; narrower with speed
    float motorForce = 12000.0f;  // shared by the driven wheels
    float brakeForce = 12000.0f;  // shared by the braked wheels
    float handbrakeForce = 8000.0f;  // shared by the handbraked wheels
    float topSpeed = 40.0f;       // forwards; backwards a third of it

    // Signed speed along the vehicle's forward axis at the last step.
    float forwardSpeed() const { return forwardSpeed_; }
    // Back on its wheels where it stands, facing the way it faced, at rest.
    void ResetVehicle();

    size_t wheelCount() const { return wheels_.size(); }
    VehicleWheel* wheel(size_t index) const;
    int wheelsOnGround() const;
    // A grounded wheel holds less than four fifths of its side grip.
    bool skidding() const;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    class Action;

    Rigidbody* rigidbody() const;
    // Steps the car once; called by the world inside its step.
    void stepVehicle(float dt);
    void buildVehicle(BodyId chassis);
    void dropVehicle();
    void collectWheels();
    // Height of the object's origin over flat ground with the springs at rest.
    float rideHeight() const;
    void writeSpeed();

    struct WheelMount {
        Handle<VehicleWheel> wheel;
        Vec3 connection{0.0f};            // in the object's unscaled frame
        Quat rotation = identityQuat();   // the picture's rest rotation in that frame
    };

    // What a wheel's last placement was worked out from, and the wheel's world version after it
    // (no field of the wheel or its parents written since): the same again would write the same fields.
    struct WheelInputs {
        Vec3 origin;
        Quat rotation;
        float suspension;
        float steering;
        float turn;
    };
    struct WheelPlaced {
        uint64_t structure = 0;  // Object::structureVersion() then; 0 for none
        WheelInputs inputs{};
        uint32_t world = 0;  // the wheel's Object::worldVersion() after it
        bool steered = false;            // whether `steer` was worked out from inputs.steering
        Quat steer = identityQuat();     // the steering's turn about the car's up
    };
    // Whether placing the wheel from these inputs would write the fields it holds.
    static bool samePlacement(const WheelPlaced& last, const Object& wheel, const WheelInputs& inputs);

    Physics* physics_ = nullptr;
    std::unique_ptr<Action> action_;
    std::unique_ptr<VehicleRaycaster> raycaster_;
    std::unique_ptr<RaycastVehicle> vehicle_;
    BodyId chassis_;
    std::vector<WheelMount> wheels_;
    std::vector<WheelPlaced> placed_;  // beside wheels_
    std::vector<VehicleWheel*> live_;  // beside wheels_, within a step: the step changes no objects
    float forwardSpeed_ = 0.0f;
    float steerAngle_ = 0.0f;  // radians, eased towards the wanted angle
    mutable Rigidbody* rigidbody_ = nullptr;
    mutable uint64_t rigidbodyVersion_ = 0;  // Object::structureVersion() of that lookup; 0 for none
};

} // namespace eng
