/*
 * Turns a joystick reading into one physics step of walking: the stick is mapped onto the camera's
 * ground axes, the controller moves by that plus the fall, the object turns, and the animator gets
 * the outcome. lookUp() caches the component pointers and has to run before they are used;
 * fallSpeed_ carries over between steps.
 */
#include "engine/physics/WalkingCharacter.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/store/Store.h"
#include "engine/visual/Camera.h"

#include <algorithm>
#include <cmath>

namespace eng {

void WalkingCharacter::reflect(TypeBuilder<WalkingCharacter>& t)
{
    t.field("walkSpeed", &WalkingCharacter::walkSpeed)
        .field("turnSpeed", &WalkingCharacter::turnSpeed)
        .field("gravity", &WalkingCharacter::gravity)
        .state("fallSpeed", &WalkingCharacter::fallSpeed_);
}

void WalkingCharacter::lookUp()
{
    // The components are searched for again only when the structure version has moved on.
    if (seenVersion_ != Object::structureVersion()) {
        seenVersion_ = Object::structureVersion();
        controller_ = getComponent<CharacterController>();
        animator_ = getComponent<Animator>();
    }
}

void WalkingCharacter::fixedUpdate()
{
    lookUp();
    CharacterController* controller = controller_;
    if (!controller || !controller->isActiveAndEnabled()) {
        return;
    }
    const float dt = engine().deltaTime();
    Store& store = engine().store();
    Vec2 stick(store.getFloat("JoyStickValX"), store.getFloat("JoyStickValY"));
    // Only over-long input is shortened: (1, 1) has length 1.41 and would walk too fast, while a
    // half deflection stays half speed.
    if (glm::length(stick) > 1.0f) {
        stick = glm::normalize(stick);
    }

    // The stick's up is the camera's forward, flattened onto the ground.
    Vec3 forward = axis::forward;
    if (const Camera* camera = Camera::main()) {
        const Vec3 f = camera->object().forward();
        // A camera looking straight down leaves nothing to normalise, so the world's forward
        // stays.
        if (glm::length(Vec3(f.x, 0.0f, f.z)) > 1e-4f) {
            forward = glm::normalize(Vec3(f.x, 0.0f, f.z));
        }
    }
    const Vec3 right = glm::cross(axis::up, forward);
    const Vec3 walk = (right * stick.x + forward * stick.y) * walkSpeed;

    fallSpeed_ = controller->isGrounded() ? std::min(fallSpeed_, 1.0f) : fallSpeed_;
    // Added before the move, so a grounded character still presses down: from 0, gravity 20 and dt
    // 0.02 give 0.4 units per second.
    fallSpeed_ += gravity * dt;
    controller->move((walk - axis::up * fallSpeed_) * dt);
    if (controller->isGrounded()) {
        fallSpeed_ = 0.0f;
    }

    if (glm::length(walk) > 1e-3f) {
        const Quat target = lookRotation(walk);
        const Quat now = object().rotation();
        const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * target)));
        // Share of the remaining angle to turn now: 540 degrees per second over 0.02 s is 10.8
        // degrees, or 0.12 of a 90 degree turn. A tiny angle skips the division.
        const float step = angle > 1e-3f ? std::min(1.0f, turnSpeed * dt / angle) : 1.0f;
        object().setRotation(slerpClamped(now, target, step));
    }
    // If the structure changed during the move or the turn, this fetches the animator afresh.
    lookUp();
    if (Animator* animator = animator_) {
        animator->setFloat("Forward", std::min(1.0f, glm::length(stick)));
        animator->setBool("OnGround", controller->isGrounded());
    }
}

} // namespace eng
