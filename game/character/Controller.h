#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Animator;
class CharacterController;
class Rigidbody;
} // namespace eng

namespace game {

// Drives a character from the keyboard: impulses on its rigid body while a walk or run key is held,
// the animator's "condition", "isWalking" and "isRunning", and turning with the "Horizontal" axis.
// The push follows the character's facing.
class Controller : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Controller>& t);

    static constexpr float kWalkImpulse = 100.0f;
    static constexpr float kRunImpulse = 1000.0f;
    // Degrees per second of turn at full "Horizontal" input.
    static constexpr float kTurnRate = 80.0f;

    void start() override;
    void update() override;

private:
    // One push of this size along the character's facing.
    void push(float size);

    eng::Ref<eng::CharacterController> controller;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::Animator> anim;
    eng::Vec3 mov{0.0f};
    float rot = 0.0f;
};

} // namespace game
