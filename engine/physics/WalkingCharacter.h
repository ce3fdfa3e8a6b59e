#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace eng {

class Animator;
class CharacterController;

// The walking player of the driving levels: every physics step it reads the on-screen joystick's
// deflection from the store keys "JoyStickValX" and "JoyStickValY" (no default) and walks its
// CharacterController that way, relative to the main camera's heading (the world's without one),
// turning to face where it walks, with gravity. An Animator on the object gets "Forward" (0 to 1)
// and "OnGround".
class WalkingCharacter : public Component {
public:
    static void reflect(TypeBuilder<WalkingCharacter>& t);

    void fixedUpdate() override;

    float walkSpeed = 3.0f;     // units per second at full deflection
    float turnSpeed = 540.0f;   // degrees per second towards the walking direction
    float gravity = 20.0f;      // downward acceleration, units per second squared

private:
    // The components on the same object as of the structure version seen.
    void lookUp();

    float fallSpeed_ = 0.0f;    // current downward speed
    uint64_t seenVersion_ = 0;
    CharacterController* controller_ = nullptr;
    Animator* animator_ = nullptr;
};

} // namespace eng
