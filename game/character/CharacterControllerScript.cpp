/*
 * Samples the stick, feeds the animator, then builds a velocity in moveDirection and hands it to
 * the character controller before turning and tilting the body. On the ground the velocity is
 * rebuilt from the stick; in the air it is kept, so momentum carries on while gravity adds up. The
 * component lookups in start must come before the first move.
 */
#include "game/character/CharacterControllerScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

#include <cmath>

namespace game {

void CharacterControllerScript::reflect(eng::TypeBuilder<CharacterControllerScript>& t)
{
    t.field("rotateSpeed", &CharacterControllerScript::rotateSpeed)
        .field("jumpSpeed", &CharacterControllerScript::jumpSpeed)
        .field("gravity", &CharacterControllerScript::gravity)
        .field("walkSpeed", &CharacterControllerScript::walkSpeed)
        .field("runSpeed", &CharacterControllerScript::runSpeed)
        .field("moveDirection", &CharacterControllerScript::moveDirection)
        .field("eyes", &CharacterControllerScript::eyes)
        .state("controller", &CharacterControllerScript::controller)
        .state("anim", &CharacterControllerScript::anim)
        .state("speed", &CharacterControllerScript::speed)
        .state("airTime", &CharacterControllerScript::airTime)
        .state("h", &CharacterControllerScript::h)
        .state("v", &CharacterControllerScript::v)
        .field("inAir", &CharacterControllerScript::inAir)
        .state("sprinting", &CharacterControllerScript::sprinting)
        .op("MoveCharacter", &CharacterControllerScript::MoveCharacter)
        .op("OnRevive", &CharacterControllerScript::OnRevive);
}

void CharacterControllerScript::start()
{
    controller.set(getComponent<eng::CharacterController>());
    anim.set(getComponent<eng::Animator>());
    speed = walkSpeed;
}

// MoveCharacter is also a scene operation; calling it there adds a second full step in that frame.
void CharacterControllerScript::update() { MoveCharacter(); }

void CharacterControllerScript::MoveCharacter()
{
    const float dt = engine().deltaTime();
    eng::Input& input = eng::input();
    v = input.touchAxis("Vertical");
    h = input.touchAxis("Horizontal");

    // The animator gets inAir and speed as the previous step left them, since both are updated
    // further down.
    anim->setFloat("horizontal", h, kParameterDamping, dt);
    anim->setFloat("vertical", v, kParameterDamping, dt);
    anim->setBool("OnAir", inAir);
    anim->setFloat("speed", speed, kParameterDamping, dt);

    eng::Object& body = transform();
    if (controller->isGrounded()) {
        airTime = 0.0f;
        inAir = false;
        // Replacing the whole vector also clears the falling speed gathered in the air.
        moveDirection = body.transformDirection(eng::Vec3(0.0f, 0.0f, v));
        if (v != 0.0f) {
            anim->setBool("Attack", false);
        }
        sprinting = input.touchButton("Sprint") && v >= 0.0f;
        // With the defaults, going from walk speed 4 to run speed 8 takes 0.4 s; the clamp below
        // holds both ends.
        speed += (sprinting ? kSpeedChangeRate : -kSpeedChangeRate) * dt;
        speed = speed < walkSpeed ? walkSpeed : (speed > runSpeed ? runSpeed : speed);
        // The direction already carries v, so the stick counts twice: half stick gives a quarter
        // of the speed. The absolute value keeps the sign, so pulling back still moves backwards.
        moveDirection *= speed * std::abs(v);
        if (input.touchButton("Jump") && v >= 0.0f) {
            // Set after the scaling, so jump height does not depend on stick or speed.
            moveDirection.y = jumpSpeed;
            anim->setTrigger("jumpT");
        }
    } else {
        airTime += dt;
        if (airTime > kInAirAfter) {
            inAir = true;
        }
    }
    // Gravity changes the velocity, and move takes a distance, hence the frame time in both lines.
    moveDirection.y -= gravity * dt;
    controller->move(moveDirection * dt);

    body.rotate(body.up() * (h * kTurnRate * rotateSpeed * dt), eng::Space::Self);
    tiltToSurface(dt);
}

void CharacterControllerScript::tiltToSurface(float dt)
{
    if (!physics_) {
        physics_ = &engine().system<eng::Physics>();
    }
    const eng::Object& look = *eyes;
    const auto hit = physics_->world().raycast(look.position(), look.forward(), eng::kInfinity, eng::kDefaultRaycastLayers);
    // With nothing in view the present tilt is kept.
    if (!hit) {
        return;
    }
    eng::Object& body = transform();
    const eng::Quat current = body.rotation();
    // The shortest turn from the body's up to the surface normal, applied in world space on top of
    // the current rotation.
    const eng::Quat target = eng::fromToRotation(body.up(), hit->normal) * current;
    // Closes a share of the remaining angle: 0.3 of it in a 0.02 s frame.
    body.setRotation(eng::slerpClamped(current, target, kTiltRate * dt));
}

void CharacterControllerScript::OnRevive() { anim->setBool("Revive", true); }

} // namespace game
