#pragma once
#include "engine/core/Hash.h"
#include "engine/physics/BodyId.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <cstddef>
#include <cstdint>

namespace eng {

class Physics;
class Rigidbody;

// Base of the components that give an object a shape in the physics world. The body exists from
// onEnable to onDisable, in the running engine's Physics system (none without one). Its size is
// scaled by the object's world scale. The solid colliders of a Rigidbody's object and of its
// children (down to the next Rigidbody) make one body, dynamic or kinematic, carried by the first
// of them; trigger colliders under a Rigidbody are kinematic volumes riding with it; the rest are
// static and follow their objects when code moves them. See docs/physics.md.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's frame, scaled with it

    // The rigid body on this object or the nearest parent.
    Rigidbody* attachedRigidbody() const;
    // The world body while the collider has one.
    BodyId body() const { return body_; }
    // Whether this collider is one of its rigid body's solid colliders (joined, enabled, solid).
    bool isMember() const;
    // The value the world carries for this collider in events and hits.
    uint64_t userValue() const;
    // The collider a user value names; nullptr once that collider is destroyed.
    static Collider* fromUserValue(uint64_t value);
    // The component as a collider, told by its registered type; nullptr for other types.
    static const Collider* asCollider(const Component& component);
    // Records a registered collider type, and the rigid body's, for asCollider and attachedRigidbody.
    static void addColliderType(const ComponentType& type);
    static void setRigidbodyType(const ComponentType& type);
    // Appends the solid colliders of the rigid body on `o` (top) or of a child object below it.
    static void collectMembers(const Object& o, bool top, std::vector<const Collider*>& out);

    void onEnable() override;
    void onDisable() override;

protected:
    // Body: carries its rigid body's body. Part: another solid collider of that body (no body of
    // its own). Follower: a trigger under a rigid body.
    enum class Role : uint8_t { Static, Body, Part, Follower };

    // What the body was made from, to notice fields changed since.
    struct Built {
        Vec3 scale{1.0f};
        Vec3 center{0.0f};
        bool trigger = false;
        uint64_t geometry = 0;
        Role role = Role::Static;
        MotionType motion = MotionType::Static;
        int layer = 0;
        uint64_t members = 0;  // a carrier's parts, centre of mass and their placement
    };

    template <class T>
    static void reflectCollider(TypeBuilder<T>& t)
    {
        t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .field("center", static_cast<Vec3 T::*>(&Collider::center));
    }

    // The geometry at this world scale, in the collider's own frame.
    virtual ColliderShape shape(const Vec3& scale, MotionType motion) const = 0;
    // Changes whenever a field that shapes the geometry changes.
    virtual uint64_t geometryKey() const = 0;
    // The shape differs between kinematic and dynamic bodies.
    virtual bool shapeFollowsMotion() const { return false; }
    // Whether this collider can be a rigid body's body.
    virtual bool carriesRigidbody() const { return true; }

    // Makes the body in physics_'s world; removes it.
    virtual void build();
    virtual void drop();
    // Before each step: rebuilds after changed fields, takes new rigid-body settings.
    virtual void refresh();
    // Before each step: moves the body where code put the object.
    virtual void push();
    // After each step: moves the object where the simulation put a dynamic body.
    virtual void pull();

    Physics* physics_ = nullptr;
    BodyId body_;
    Built built_;

private:
    friend class Physics;
    friend class Rigidbody;

    // A static body whose fields and object chain are as the last refresh and push left them:
    // refresh and push have nothing to do.
    bool staticSettled() const
    {
        return settledVersion_ == Object::structureVersion() && isTrigger == built_.trigger && center == built_.center
            && object().worldVersion() == lastWorldVersion_ && object().layer() == built_.layer
            && geometryKey() == built_.geometry;
    }
    // Records whether the body is static as built, with the role the trees give and the pose of
    // its object, for staticSettled.
    void noteSettled();

    // What this collider's body is under `rb`, its attached rigid body (nullptr for none).
    Role wantedRole(const Rigidbody* rb) const;
    static MotionType motionFor(Role role, const Rigidbody* rb);
    // The object whose pose the body has: the rigid body's for a carrier, its own otherwise.
    Object& bodyObject() const;
    // The carrier's body settings: its shape, the other members as parts, the rigid body's fields.
    void describeCompound(BodySettings& s, const Rigidbody& rb, MotionType motion) const;
    uint64_t membersKey(const Rigidbody& rb, MotionType motion) const;
    // Whether the carrier's members key differs from the built one; records what an unchanged key
    // was made of, so that the next step compares versions instead of working it out. `topHeld`:
    // no field of the rigid body's object or its parents was written since the last pose.
    bool membersChanged(const Rigidbody& rb, MotionType motion, bool topHeld);
    void recordMembers(const Rigidbody& rb, MotionType motion);
    bool sameMembers(const Rigidbody& rb, MotionType motion, bool topHeld) const;

    // Records the last pose given to the body, and the world version of `placed` it came from;
    // sameFields tells whether no field of `placed` or its parents was written since.
    void recordPose(const Object& placed, const Vec3& position, const Quat& rotation);
    bool sameFields(const Object& placed) const
    {
        return lastPlaced_ == &placed && lastFieldsVersion_ == Object::structureVersion()
            && placed.worldVersion() == lastWorldVersion_;
    }

    // An object and its fieldsVersion at the time.
    struct Placement {
        const Object* object;
        uint32_t version;
    };
    // What a member added to the members key, beside its placements below the rigid body's object.
    struct MemberSeen {
        const Collider* collider;
        uint64_t geometry;
        Vec3 center;
        size_t placements;  // how many of MembersSeen::placements are this member's
    };
    struct MembersSeen {
        uint64_t version = 0;  // Object::structureVersion() then; 0 for nothing recorded
        const Rigidbody* rigidbody = nullptr;
        MotionType motion = MotionType::Static;
        Vec3 topScale{1.0f};
        bool customCenterOfMass = false;
        Vec3 centerOfMass{0.0f};
        std::vector<MemberSeen> members;
        std::vector<Placement> placements;
    };

    // The attached rigid body and role the last refresh pass found, while the trees are the same.
    uint64_t ownerVersion_ = 0;  // Object::structureVersion() then; 0 for none yet
    Rigidbody* owner_ = nullptr;
    Role role_ = Role::Static;
    bool seenTrigger_ = false;  // isTrigger as the last step began

    Object* placed_ = nullptr;  // the rigid body's object while carrying its body
    Vec3 lastPosition_{0.0f};
    Quat lastRotation_ = identityQuat();
    const Object* lastPlaced_ = nullptr;  // nullptr: unknown
    uint32_t lastWorldVersion_ = 0;
    bool poseHeld_ = false;  // the step's refresh found those fields unwritten: push has nothing to do
    uint64_t lastFieldsVersion_ = 0;  // Object::structureVersion() when they were recorded
    uint64_t settledVersion_ = 0;  // Object::structureVersion() when noted settled; 0 for not
    MembersSeen membersSeen_;
};

} // namespace eng
