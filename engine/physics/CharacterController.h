#pragma once
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"

#include <memory>

namespace eng {

// An upright capsule moved by move() rather than by the simulation: it climbs steps and walkable
// slopes, slides along walls and never pushes what it meets. The object's position is the
// character's, with the capsule `center` above it (scaled, but not turned, with the object).
// Triggers see the capsule like any collider. Writing the object's position teleports it.
class CharacterController : public Collider {
public:
    static void reflect(TypeBuilder<CharacterController>& t);

    CharacterController();

    float radius = 0.5f;      // grows with the larger of the world scale's x and z
    float height = 2.0f;      // tip to tip; grows with the world scale's y
    float stepOffset = 0.3f;  // highest ledge climbed without jumping
    float slopeLimit = 45.0f; // degrees; steeper ground is a wall
    float skinWidth = 0.02f;  // gap kept from what the capsule touches

    // Moves by offset at once (include gravity in it) and writes the object's position. Nothing
    // while disabled.
    CollisionFlags move(const Vec3& offset);
    // Standing on walkable ground after the last move.
    bool isGrounded() const { return mover_ && mover_->isGrounded(); }
    CollisionFlags collisionFlags() const { return mover_ ? mover_->collisionFlags() : CollisionFlags::None; }
    // How fast the last move went: the distance it covered over the frame's time.
    Vec3 velocity() const { return velocity_; }

protected:
    ColliderShape shape(const Vec3& scale, MotionType motion) const override;
    uint64_t geometryKey() const override;
    bool carriesRigidbody() const override { return false; }

    void build() override;
    void drop() override;
    void refresh() override;
    void push() override;
    void pull() override {}

private:
    // Teleports the capsule where code put the object.
    void followObject();

    std::unique_ptr<CharacterMover> mover_;
    Vec3 placed_{0.0f};  // the object's position as last written or followed
    Vec3 velocity_{0.0f};
};

} // namespace eng
