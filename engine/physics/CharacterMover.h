#pragma once
#include "engine/core/Math.h"
#include "engine/physics/BodyId.h"

#include <cstdint>

namespace eng {

class PhysicsWorld;

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b)
{
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool hasFlag(CollisionFlags flags, CollisionFlags flag)
{
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) != 0;
}

struct CharacterSettings {
    float radius;
    float height;          // tip to tip, at least twice the radius
    Vec3 center;           // of the capsule, from the character's position
    float stepOffset;      // highest ledge climbed without jumping
    float slopeLimit;      // degrees; steeper ground is a wall
    float skinWidth;       // gap kept between the capsule and what it touches
    int layer;
    uint64_t userValue;
};
// Radius 0.5, height 2, centre 1 m up (the position is the feet), step 0.3, slope 45°, skin 0.02.
CharacterSettings defaultCharacterSettings();

// Capsule moved by collide-and-slide against static, kinematic and dynamic colliders and other
// characters, never against triggers. It does not push what it hits. Its capsule is a body of the
// world's characters group, so triggers report it.
class CharacterMover {
public:
    CharacterMover(PhysicsWorld& world, const CharacterSettings& settings, const Vec3& position);
    ~CharacterMover();
    CharacterMover(const CharacterMover&) = delete;
    CharacterMover& operator=(const CharacterMover&) = delete;

    // Moves by offset (include gravity in it), climbing steps and walkable slopes and sliding along
    // walls; returns what the capsule touched on the way.
    CollisionFlags move(const Vec3& offset);
    CollisionFlags collisionFlags() const { return flags_; }
    // Standing on walkable ground after the last move.
    bool isGrounded() const { return grounded_; }
    Vec3 groundNormal() const { return groundNormal_; }

    Vec3 position() const { return position_; }
    // Teleports; the character is not grounded until its next move finds ground.
    void setPosition(const Vec3& position);

    BodyId body() const { return body_; }
    const CharacterSettings& settings() const { return settings_; }

private:
    struct Hit {
        bool hit = false;
        float distance = 0.0f;
        Vec3 normal{0.0f};
        Vec3 point{0.0f};
    };
    struct Attempt {
        Vec3 center{0.0f};
        CollisionFlags flags = CollisionFlags::None;
        bool grounded = false;
        Vec3 groundNormal{0.0f, 1.0f, 0.0f};
    };

    Hit sweep(const Vec3& from, const Vec3& delta) const;
    Attempt attempt(const Vec3& start, const Vec3& horizontal, float up, float fall, float lift, float snap) const;
    float travelTo(const Hit& hit, const Vec3& dir) const;
    Vec3 slide(Vec3 center, const Vec3& delta, bool horizontal, CollisionFlags& flags) const;
    bool standsOn(const Vec3& center, const Hit& hit, Vec3& normal) const;
    bool walkable(const Vec3& normal) const;
    Vec3 recover(Vec3 center) const;
    void place(const Vec3& center);

    PhysicsWorld& world_;
    CharacterSettings settings_;
    BodyId body_;
    Vec3 position_{0.0f};
    CollisionFlags flags_ = CollisionFlags::None;
    bool grounded_ = false;
    Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    float minGroundY_ = 0.7071f;
    // The capsule's box about its centre, as the broad phase is asked for it on every sweep.
    Vec3 castMin_{0.0f};
    Vec3 castMax_{0.0f};
};

} // namespace eng
