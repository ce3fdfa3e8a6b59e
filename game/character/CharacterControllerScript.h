#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Animator;
class CharacterController;
class Physics;
} // namespace eng

namespace game {

// Moves the on-foot animal of a run level from the touch controls: walk and sprint, jump, gravity,
// turning with the horizontal stick, tilting to the surface under its eyes, and the animator's
// parameters.
class CharacterControllerScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<CharacterControllerScript>& t);

    // Speed gained per second while sprinting (and lost while not).
    static constexpr float kSpeedChangeRate = 10.0f;
    // Seconds off the ground after which the animal counts as in the air.
    static constexpr float kInAirAfter = 1.0f;
    // Degrees per second of turn per unit of stick and of `rotateSpeed`.
    static constexpr float kTurnRate = 15.0f;
    // Rate at which the animal tilts towards the surface under its eyes.
    static constexpr float kTiltRate = 15.0f;
    // Damping time of the animator's float parameters, in seconds.
    static constexpr float kParameterDamping = 0.1f;

    float rotateSpeed = 6.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    float walkSpeed = 4.0f;
    float runSpeed = 8.0f;
    eng::Vec3 moveDirection{0.0f};
    eng::Ref<eng::Object> eyes;
    bool inAir = false;

    void start() override;
    void update() override;

    void MoveCharacter();
    void OnRevive();

private:
    void tiltToSurface(float dt);

    eng::Ref<eng::CharacterController> controller;
    eng::Ref<eng::Animator> anim;
    float speed = 6.0f;
    float airTime = 0.0f;
    float h = 0.0f;
    float v = 0.0f;
    bool sprinting = false;
    eng::Physics* physics_ = nullptr; // the engine's, found at the first tilt
};

} // namespace game
