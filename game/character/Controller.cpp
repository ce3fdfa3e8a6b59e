/*
 * Reads the keyboard once per frame, sets the animator's parameters and pushes the rigid body
 * through push, then applies the turn. The component lookups in start must come first.
 */
#include "game/character/Controller.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void Controller::reflect(eng::TypeBuilder<Controller>& t)
{
    t.state("controller", &Controller::controller)
        .state("rb", &Controller::rb)
        .state("anim", &Controller::anim)
        .state("mov", &Controller::mov)
        .state("rot", &Controller::rot);
}

void Controller::start()
{
    controller.set(getComponent<eng::CharacterController>());
    rb.set(getComponent<eng::Rigidbody>());
    anim.set(getComponent<eng::Animator>());
}

void Controller::push(float size)
{
    mov = transform().forward() * size;
    rb->addForce(mov, eng::ForceMode::Impulse);
}

void Controller::update()
{
    eng::Input& input = eng::input();
    // One branch runs per frame, in the order Space, W, R, A, G: pressing Space while W is held
    // skips the push for that frame.
    if (input.getKeyDown(eng::Key::Space)) {
        anim->setBool("isWalking", false);
        anim->setBool("isRunning", false);
    } else if (input.getKey(eng::Key::W)) {
        anim->setInteger("condition", 1);
        anim->setBool("isWalking", true);
        anim->setBool("isRunning", false);
        push(kWalkImpulse);
        // An arrow adds a second push in the same direction: W with one arrow gives 200, with both
        // 300, and the right arrow's condition 7 wins.
        if (input.getKey(eng::Key::LeftArrow)) {
            anim->setInteger("condition", 6);
            push(kWalkImpulse);
        }
        if (input.getKey(eng::Key::RightArrow)) {
            anim->setInteger("condition", 7);
            push(kWalkImpulse);
        }
    } else if (input.getKey(eng::Key::R)) {
        anim->setInteger("condition", 3);
        anim->setBool("isRunning", true);
        push(kRunImpulse);
        if (input.getKey(eng::Key::LeftArrow)) {
            anim->setInteger("condition", 4);
            push(kRunImpulse);
        }
        if (input.getKey(eng::Key::RightArrow)) {
            anim->setInteger("condition", 5);
            push(kRunImpulse);
        }
    } else if (input.getKeyDown(eng::Key::A)) {
        anim->setInteger("condition", 0);
    } else if (input.getKeyDown(eng::Key::G)) {
        anim->setInteger("condition", 8);
    }
    rot += input.getAxis("Horizontal") * kTurnRate * engine().deltaTime();
    // The heading is summed in rot from 0 and replaces the whole rotation, so pitch and roll are
    // cleared. Pushes above used the facing from before this turn.
    transform().setEulerAngles(eng::Vec3(0.0f, rot, 0.0f));
}

} // namespace game
