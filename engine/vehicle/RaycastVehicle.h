#pragma once
#include <LinearMath/btVector3.h>

#include <vector>

class btRigidBody;

namespace eng {

class VehicleRaycaster;

// One wheel of a RaycastVehicle: where it hangs, its tuning, this step's inputs and what the last
// step found. Lengths in metres, in the chassis frame about its centre of mass for the mount.
struct RaycastWheel {
    btVector3 connection{0, 0, 0};
    float radius = 0.33f;
    float restLength = 0.35f;
    float travel = 0.2f;               // the spring's reach either way from rest
    float stiffness = 25.0f;           // per kg of chassis
    float dampingCompression = 3.5f;
    float dampingRelaxation = 2.5f;
    float frictionSlip = 2.0f;
    float rollInfluence = 0.1f;
    float maxSuspensionForce = 6000.0f;  // newtons pushed on the chassis at most

    float engineForce = 0.0f;  // newtons along the wheel's heading
    float brake = 0.0f;        // impulse that holds the wheel's rolling at most
    float steering = 0.0f;     // radians about the chassis up, positive to the right

    bool inContact = false;
    btVector3 hardPoint{0, 0, 0};       // the ray's start, in the world
    btVector3 contactPoint{0, 0, 0};
    btVector3 contactNormal{0, 1, 0};
    float suspensionLength = 0.35f;
    float suspensionForce = 0.0f;     // newtons the spring and damper push with, before the cap
    float skid = 1.0f;                // share of the grip the wheel kept: 1 rolling, towards 0 sliding
    float rotation = 0.0f;            // radians rolled forwards
    float deltaRotation = 0.0f;       // the last step's roll

    float relativeVelocity = 0.0f;         // the spring's stretching speed
    float clippedInvContactDot = 1.0f;    // 1 over the ray's cosine on the ground, clipped
};

// A raycast car on a dynamic chassis body, stepped once per physics step: a ray per wheel finds
// the ground, springs and dampers push the chassis, the wheels' drive, brakes and side grip
// impulse it, limited by each wheel's grip on its load. The chassis' +x is right, +y up, +z forward.
class RaycastVehicle {
public:
    RaycastVehicle(btRigidBody& chassis, VehicleRaycaster& raycaster);

    RaycastWheel& addWheel(const RaycastWheel& wheel);
    std::vector<RaycastWheel>& wheels() { return wheels_; }
    const std::vector<RaycastWheel>& wheels() const { return wheels_; }

    // The springs at rest, nothing on the ground.
    void resetSuspension();
    void step(float dt);

private:
    void castWheel(RaycastWheel& wheel, const btVector3& down);
    void updateSuspension();
    void updateFriction(float dt, const btVector3& up, const btVector3& right, const btVector3& forward);

    btRigidBody& chassis_;
    VehicleRaycaster& raycaster_;
    std::vector<RaycastWheel> wheels_;
    // The steering's turn of a wheel's axle, kept while the angle stays.
    struct SteerTurn {
        float angle = 0.0f;
        float cos = 1.0f;
        float sin = 0.0f;
    };

    std::vector<SteerTurn> turns_;    // beside wheels_
    std::vector<btVector3> axle_;     // beside wheels_, this step's
    std::vector<btVector3> heading_;
    std::vector<float> sideImpulse_;
    std::vector<float> forwardImpulse_;
};

} // namespace eng
