#pragma once
#include "engine/core/Math.h"
#include "engine/physics/BodyId.h"

#include <cstdint>

namespace eng {

// Order of the kinds is the order of the events a step produces.
enum class PhysicsEventKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactEnter };

const char* toString(PhysicsEventKind kind);

// One pair's event from a step. Trigger events: A is the trigger, B the body inside it. Contact
// events: A is the body created first. One event per pair; whoever handles it tells both sides.
struct PhysicsEvent {
    PhysicsEventKind kind = PhysicsEventKind::TriggerEnter;
    uint64_t a = 0;  // user value of A
    uint64_t b = 0;  // user value of B
    BodyId bodyA;    // reads as dead once the body is removed
    BodyId bodyB;
    // Contacts only: deepest point, the normal pointing from B towards A, and A's velocity minus
    // B's as they met (at the start of the step for dynamic bodies).
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 relativeVelocity{0.0f};
};

} // namespace eng
