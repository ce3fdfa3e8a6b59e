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

    // What this collider's body is under `rb`, its attached rigid body (nullptr for none).
    Role wantedRole(const Rigidbody* rb) const;
    static MotionType motionFor(Role role, const Rigidbody* rb);
    // The object whose pose the body has: the rigid body's for a carrier, its own otherwise.
    Object& bodyObject() const;
    // The carrier's body settings: its shape, the other members as parts, the rigid body's fields.
    void describeCompound(BodySettings& s, const Rigidbody& rb, MotionType motion) const;
    uint64_t membersKey(const Rigidbody& rb, MotionType motion) const;

    // Records the last pose given to the body, and the local fields of `placed` and its parents it
    // came from; sameFields tells whether those fields are still the same bits.
    void recordPose(const Object& placed, const Vec3& position, const Quat& rotation);
    bool sameFields(const Object& placed) const;

    // One object's local fields, from the placed object up to its root.
    struct LocalFields {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };

    Object* placed_ = nullptr;  // the rigid body's object while carrying its body
    Vec3 lastPosition_{0.0f};
    Quat lastRotation_ = identityQuat();
    std::vector<LocalFields> lastFields_;  // empty: unknown
};

} // namespace eng
