#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/physics/CollisionGroups.h"
#include "engine/physics/PhysicsWorld.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace eng {

class Collider;
class Object;
struct PhysicsEvent;

// Where a dynamic body's object was in the world before and after the last physics step.
struct StepPose {
    uint64_t key = 0;  // the object's handle slot and generation
    Vec3 fromPosition{0.0f};
    Quat fromRotation = identityQuat();
    Vec3 toPosition{0.0f};
    Quat toRotation = identityQuat();
};

// The layers raycasts and sphere casts take by default: all but the one rays ignore (2).
inline constexpr uint32_t kDefaultRaycastLayers = kDefaultQueryMask;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // faces the ray
    float distance = 0.0f;
    Collider* collider = nullptr;  // nullptr for objects added to Bullet directly
};

// The engine's physics: one PhysicsWorld and the colliders of the running scene. Each physics step
// moves bodies to where code put their objects, steps the world once, moves the objects of dynamic
// bodies to where the world put them, then tells the components about the step's triggers and
// contacts. Install it before loading scenes: colliders join it in onEnable.
class Physics : public EngineSystem {
public:
    explicit Physics(const PhysicsSettings& settings = defaultPhysicsSettings());
    ~Physics() override;

    void physicsStep(Engine& engine, float dt) override;

    // The last step's poses of the objects of dynamic bodies, by key. A body that is new or that code
    // moved since the step before starts where it ends (no interpolation across a teleport).
    const std::vector<StepPose>& stepPoses() const { return stepPoses_; }
    // The object's entry in stepPoses, nullptr for none.
    const StepPose* stepPose(const Object& object) const;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    // Closest solid collider along the ray in the running engine's physics; triggers and colliders
    // the ray starts inside are not hit.
    static std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers);
    // The same with a sphere swept along the ray.
    static std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers);

private:
    friend class Collider;

    void attach(Collider& collider);
    void detach(Collider& collider);
    void deliver(const PhysicsEvent& event);
    // The collider a body's user value names, nullptr for none; kept while the structure version holds.
    Collider* colliderOf(uint64_t value);
    // The world pose of the object whose pose the collider's body has.
    static void bodyPose(const Collider& collider, Vec3& position, Quat& rotation);
    void recordStepStarts();
    void recordStepEnds();
    // The solid colliders of the rigid body on `top`: during refresh passes walked once while the
    // trees stay the same, else every call.
    const std::vector<const Collider*>& membersOf(const Object& top);

    // One rigid body's members, gathered during a pass that refreshes every collider.
    struct Members {
        const Object* top = nullptr;
        std::vector<const Collider*> colliders;
    };

    PhysicsWorld world_;
    std::vector<Handle<Collider>> colliders_;  // in the order they joined
    std::vector<Collider*> live_;  // the colliders alive as this step began, in that order
    uint64_t liveVersion_ = 0;  // Object::structureVersion() when live_ was gathered; 0 for none
    std::vector<Collider*> moving_;  // of live_ in order, this step's dynamic bodies
    std::vector<Collider*> followers_;  // of live_ in order, this step's triggers under rigid bodies
    std::vector<StepPose> stepPoses_;
    std::vector<StepPose> previousPoses_;
    std::vector<Members> members_;  // the first membersUsed_ hold while membersVersion_ does
    size_t membersUsed_ = 0;
    uint64_t membersVersion_ = 0;  // Object::structureVersion() when they were gathered
    bool refreshing_ = false;  // no hierarchy, activity or collider field changes meanwhile
    std::vector<const Collider*> uncachedMembers_;
    struct KnownCollider {
        uint64_t value;
        Collider* collider;
    };
    std::vector<KnownCollider> known_;  // user values looked up while knownVersion_ holds
    uint64_t knownVersion_ = 0;
};

// The running engine's Physics system.
Physics& physics();

} // namespace eng
