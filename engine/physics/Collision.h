#pragma once
#include "engine/core/Math.h"

#include <cstdint>

namespace eng {

class Collider;
class Object;
class Rigidbody;

// What a component's onCollisionEnter hears about a solid touch, seen from its own side.
struct Collision {
    Collider* collider = nullptr;    // the other side's collider
    Object* object = nullptr;        // the other side's object
    Rigidbody* rigidbody = nullptr;  // the other side's attached rigid body, if it has one
    Vec3 point{0.0f};
    Vec3 normal{0.0f};               // from the other side towards this one
    Vec3 relativeVelocity{0.0f};     // the other side's velocity minus this one's, as they met
};

enum class TriggerPhase : uint8_t { Enter, Stay, Exit };

// Tells both objects now, as a physics step does: the components of `entering`'s object hear about
// `volume`, those of `volume`'s object about `entering`. Inactive objects and disabled components
// are skipped.
void deliverTrigger(TriggerPhase phase, Collider& entering, Collider& volume);
// A solid touch between the two colliders as they are now: point half-way between their centres,
// normal along the line between them, velocities from their rigid bodies or character controllers.
void deliverCollision(Collider& a, Collider& b);

} // namespace eng
