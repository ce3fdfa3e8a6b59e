#pragma once
#include "engine/core/Math.h"
#include "engine/physics/BodyId.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/CollisionGroups.h"
#include "engine/physics/PhysicsEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleMesh;

namespace eng {

class BulletWorld;
class CharacterMover;

// Static: never moves by itself, no rigid body. Dynamic: moved by forces and contacts (mass > 0).
// Kinematic: follows the pose it is given and pushes dynamic bodies out of its way.
enum class MotionType : uint8_t { Static, Dynamic, Kinematic };

// Force: newtons over the coming step. Acceleration: m/s² over the coming step, whatever the mass.
// Impulse: newton-seconds, at once. VelocityChange: m/s, at once, whatever the mass.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };


enum class QueryTriggers : uint8_t { Ignore, Collide };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct PhysicsSettings {
    Vec3 gravity;
    // Dynamic bodies at rest stop being simulated until something wakes them.
    bool allowSleep;
};
PhysicsSettings defaultPhysicsSettings();

// A further collider of a body, where it sits in the body's frame.
struct BodyPart {
    ColliderShape shape;
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
    uint64_t userValue = 0;  // carried into events of this part
};

// A body is one collider, or, with parts, a compound of several that never meet each other.
struct BodySettings {
    ColliderShape shape;
    MotionType motion;
    Vec3 position;        // of the body's origin
    Quat rotation;
    Vec3 center;          // of the collider, in the body's frame
    Quat shapeRotation;   // of the collider, in the body's frame
    bool trigger;         // overlaps are reported, nothing collides with it
    bool enabled;
    int layer;            // 0 ... 31, for query masks
    uint64_t userValue;   // carried into events and hits
    float mass;           // kg, dynamic bodies; kept for a kinematic body that turns dynamic
    float drag;           // share of linear velocity lost per second, 0 ... 1
    float angularDrag;    // share of angular velocity lost per second, 0 ... 1
    float friction;
    float restitution;
    bool useGravity;
    bool freezeRotation;
    // Further colliders. Parts, a turned shape or a custom centre of mass make the body a compound.
    std::vector<BodyPart> parts;
    bool customCenterOfMass;      // else the centre of the shape (parts weighted by volume)
    Vec3 centerOfMass;            // in the body's frame
    bool allowSleep;              // a dynamic body at rest may sleep (when the world allows it)
    uint32_t family;              // non-zero: bodies of one family never meet each other
};
BodySettings defaultBodySettings();

struct RayHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    uint64_t userValue = 0;
    BodyId body;
};

// The simulation: bodies, triggers, contact events and queries over one Bullet dynamics world.
// Units are metres, kilograms and seconds. Calls with a dead handle do nothing and read zeros.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = defaultPhysicsSettings());
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances by dt seconds in exactly one Bullet step, then gathers the step's events.
    void step(float dt);
    const std::vector<PhysicsEvent>& events() const { return events_; }
    // The number of the step under way (from 1), 0 between steps. Within one step no body comes or
    // goes and the broadphase bounds stay as they are, so queries may keep what they gathered.
    uint64_t runningStep() const { return runningStep_; }

    Vec3 gravity() const;
    void setGravity(const Vec3& gravity);

    // Empty handle when the settings make no valid body (see docs/physics.md).
    BodyId createBody(const BodySettings& settings);
    // Pairs the body was in end at the next step: a trigger it was in reports TriggerExit then.
    // A character's capsule goes with its CharacterMover, not through here.
    void removeBody(BodyId id);
    bool contains(BodyId id) const;
    size_t bodyCount() const;

    // A disabled body leaves the simulation and the queries but keeps its state.
    void setEnabled(BodyId id, bool enabled);
    bool isEnabled(BodyId id) const;

    MotionType motionType(BodyId id) const;
    bool isTrigger(BodyId id) const;
    uint64_t userValue(BodyId id) const;
    int layer(BodyId id) const;
    void setLayer(BodyId id, int layer);

    Vec3 position(BodyId id) const;
    Quat rotation(BodyId id) const;
    // Teleports a dynamic or static body; a kinematic body moves there over the next step.
    void setPose(BodyId id, const Vec3& position, const Quat& rotation);

    Vec3 velocity(BodyId id) const;
    void setVelocity(BodyId id, const Vec3& velocity);
    Vec3 angularVelocity(BodyId id) const;  // radians per second
    void setAngularVelocity(BodyId id, const Vec3& velocity);
    void addForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force, Space space = Space::World);

    bool usesGravity(BodyId id) const;
    void setUseGravity(BodyId id, bool use);
    bool rotationFrozen(BodyId id) const;
    void setFreezeRotation(BodyId id, bool freeze);
    // Turns a dynamic body kinematic or back; static bodies stay static.
    void setKinematic(BodyId id, bool kinematic);
    float mass(BodyId id) const;
    void setMass(BodyId id, float mass);
    float drag(BodyId id) const;
    void setDrag(BodyId id, float drag);
    float angularDrag(BodyId id) const;
    void setAngularDrag(BodyId id, float drag);
    bool sleepAllowed(BodyId id) const;
    void setAllowSleep(BodyId id, bool allow);
    bool isAwake(BodyId id) const;
    void wake(BodyId id);
    // The centre of mass in the body's frame.
    Vec3 centerOfMass(BodyId id) const;
    uint32_t family(BodyId id) const;
    // The Bullet body of a dynamic or kinematic body, for vehicles; nullptr otherwise.
    btRigidBody* bulletBody(BodyId id) const { return rigid(id); }

    // Closest hit along the ray. maxDistance may be kInfinity. A collider the ray starts inside is
    // not reported, and neither are triggers unless asked for, nor bodies whose user value skip takes.
    std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
        uint32_t layerMask = kDefaultQueryMask, QueryTriggers triggers = QueryTriggers::Ignore,
        const std::function<bool(uint64_t)>& skip = {}) const;
    // Closest hit of a sphere swept along the ray; colliders it starts inside are not reported.
    std::optional<RayHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
        float maxDistance = kInfinity, uint32_t layerMask = kDefaultQueryMask,
        QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Bodies overlapping the sphere, in creation order.
    std::vector<BodyId> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = kDefaultQueryMask,
        QueryTriggers triggers = QueryTriggers::Ignore) const;

    // The Bullet world, for vehicles. Objects added to it directly are no bodies: no events, no hits.
    btDiscreteDynamicsWorld& bullet() { return *world_; }
    // The collider user value and family of a Bullet object of this world; 0 for foreign objects.
    uint64_t userValueOf(const btCollisionObject* object, int part) const;
    uint32_t familyOf(const btCollisionObject* object) const;
    bool isTriggerObject(const btCollisionObject* object) const;
    int layerOf(const btCollisionObject* object) const;
    // The three above at once, for query filters.
    struct ObjectFilter {
        bool trigger = false;
        uint32_t family = 0;
        int layer = 0;
    };
    ObjectFilter filterOf(const btCollisionObject* object) const;

private:
    friend class BulletWorld;
    friend class CharacterMover;

    enum class Kind : uint8_t { Static, Dynamic, Kinematic, Character };

    struct Body {
        uint32_t generation = 1;
        bool alive = false;
        uint64_t serial = 0;
        uint64_t userValue = 0;
        int layer = 0;
        Kind kind = Kind::Static;
        bool trigger = false;
        bool enabled = true;
        bool useGravity = true;
        bool freezeRotation = false;
        bool allowSleep = true;
        uint32_t family = 0;
        float mass = 1.0f;
        Vec3 center{0.0f};
        std::vector<uint64_t> partUsers;  // compounds: the user value of each child shape
        Vec3 startVelocity{0.0f};
        std::unique_ptr<btTriangleMesh> mesh;
        std::vector<std::unique_ptr<btTriangleMesh>> partMeshes;
        std::vector<std::unique_ptr<btCollisionShape>> partShapes;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
    };

    // A pair of bodies in touch, keyed by creation serials (the trigger's first for trigger pairs).
    struct Pair {
        uint64_t first = 0;
        uint64_t second = 0;
        int firstPart = 0;
        int secondPart = 0;
        bool trigger = false;
        uint64_t userA = 0;
        uint64_t userB = 0;
        BodyId bodyA;
        BodyId bodyB;
        Vec3 point{0.0f};
        Vec3 normal{0.0f};
        Vec3 relativeVelocity{0.0f};
    };

    Body* find(BodyId id);
    const Body* find(BodyId id) const;
    BodyId idOf(const btCollisionObject* object) const;
    const Body* bodyOf(const btCollisionObject* object) const;
    btRigidBody* rigid(BodyId id) const;
    BodyId addBody(Body body);
    void addToWorld(Body& body);
    void removeFromWorld(Body& body);
    static int groupOf(const Body& body);
    static int maskOf(const Body& body);
    void applyMass(Body& body);
    void makeCompound(Body& body, const BodySettings& settings);
    static bool pairLess(const Pair& x, const Pair& y)
    {
        return std::tie(x.first, x.firstPart, x.second, x.secondPart) < std::tie(y.first, y.firstPart, y.second, y.secondPart);
    }
    void computeEvents();
    float reachOf(const Vec3& origin, float maxDistance) const;
    bool queryAccepts(const btCollisionObject* object, uint32_t layerMask, QueryTriggers triggers) const;

    // Bullet's save of the kinematic bodies' motion before a step, leaving alone a body whose save
    // would write what it holds: it stood still over the last save and since.
    void saveKinematicStates(float dt);

    // Capsule collision object of a character: a kinematic member of the characters group.
    BodyId createCharacterBody(float radius, float height, const Vec3& center, int layer, uint64_t userValue);
    void destroyBody(BodyId id);
    btCollisionObject* objectOf(BodyId id) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> familyFilter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    bool allowSleep_ = true;
    uint64_t steps_ = 0;
    uint64_t runningStep_ = 0;
    // A kinematic body in the world and what its last save read and wrote.
    struct KinematicSave {
        uint32_t index = 0;  // in bodies_
        bool still = false;  // that save found the body where the save before left it
        float dt = 0.0f;
        float pose[16] = {};  // the world transform then, as Bullet holds it
        float linear[4] = {};  // the velocities it wrote, as Bullet holds them
        float angular[4] = {};
    };

    std::vector<KinematicSave> kinematic_;  // in slot order, while kinematicKnown_
    bool kinematicKnown_ = false;
    int inWorld_ = 0;  // bodies added to the Bullet world
    std::vector<Body> bodies_;
    std::vector<uint32_t> freeSlots_;
    size_t liveCount_ = 0;
    uint64_t nextSerial_ = 1;
    std::vector<Pair> pairs_;
    std::vector<Pair> scratch_;
    std::array<std::vector<const Pair*>, 4> byKind_;  // this step's events by kind, in event order
    std::vector<PhysicsEvent> events_;
};

} // namespace eng
