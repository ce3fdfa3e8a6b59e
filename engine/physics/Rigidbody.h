#pragma once
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class Collider;

// Makes the solid colliders of its object and of its children (down to the next Rigidbody) one
// dynamic (or kinematic) body; the simulation then moves the object. Settings written to the
// fields reach the body before the next step. Without a collider it does nothing, and the calls
// below read zeros.
class Rigidbody : public Component {
public:
    static void reflect(TypeBuilder<Rigidbody>& t);

    float mass = 1.0f;          // kg
    float drag = 0.0f;          // share of linear velocity lost per second, 0 ... 1
    float angularDrag = 0.05f;  // share of angular velocity lost per second, 0 ... 1
    bool useGravity = true;
    bool freezeRotation = false;
    bool canSleep = true;       // at rest the body may sleep until something wakes it
    // In the object's frame; the centre of the colliders (weighted by volume) until it is set.
    Vec3 centerOfMass{0.0f};

    void setCenterOfMass(const Vec3& local);
    // Back to the centre of the colliders.
    void resetCenterOfMass();
    bool hasCustomCenterOfMass() const { return customCenterOfMass_; }
    // Where the body's centre of mass is now, in world space.
    Vec3 worldCenterOfMass() const;

    bool isSleeping() const;
    void wakeUp();
    // The world body (an empty handle without one) and the family its colliders share.
    BodyId body() const;
    uint32_t family() const;

    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const Vec3& velocity);
    // A force in world axes, or in the object's own axes.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    // A kinematic body goes where its object is put and pushes dynamic bodies aside.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    // Puts the object there; the body follows at the next step (a kinematic one pushing on its way).
    void movePosition(const Vec3& position);

    // Added at run time: the object's colliders become its body.
    void awake() override;

private:
    friend class Collider;
    friend void registerPhysicsTypes();

    struct Applied {
        float mass = 0.0f;
        float drag = 0.0f;
        float angularDrag = 0.0f;
        bool useGravity = true;
        bool freezeRotation = false;
        bool canSleep = true;
    };

    PhysicsWorld* world() const;
    // Hands changed fields to the body.
    void pushSettings(PhysicsWorld& world, BodyId body);

    bool kinematic_ = false;
    bool customCenterOfMass_ = false;
    Handle<Collider> carrier_;
    Applied applied_;
};

} // namespace eng
