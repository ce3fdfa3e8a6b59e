#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Animator;

// The pose layer of a figure: each frame it turns the figure's parts with its gait, so that legs
// stride, the tail sways and the head bobs with the speed and the state the figure's Animator
// holds. Parts are the children of the object found by name: "Leg..." (with "Front"/"Back" and
// "Left"/"Right" in the name; legs hang from their object's origin, the hip), "Tail" (from its
// root) and "Head" (from the neck). The rig turns each from the rotation the scene gave it.
//
// The gait speed is the Animator's `speedParameter` times the size of its `moveParameter` where the
// figure sets them, else the speed its bools `walkParameter` / `runParameter` name, else how fast
// the object really moves. The stride follows the ground the object covers, so feet do not slide.
class PoseRig : public Component {
public:
    enum class State { Idle, Walk, Run, Sprint, Jump, Air, Land };

    static void reflect(TypeBuilder<PoseRig>& t);

    std::string speedParameter = "speed";  // float
    std::string moveParameter = "vertical"; // float, -1 ... 1
    std::string airParameter = "OnAir";    // bool: in the air for a while
    std::string walkParameter;             // bool, for figures that say walking that way
    std::string runParameter;              // bool
    float walkSpeed = 4.0f;   // m/s at a walk; slower is idle or a stroll
    float runSpeed = 6.0f;    // m/s from which the figure runs
    float sprintSpeed = 7.5f; // m/s from which it sprints (gallops)
    float strideLength = 1.8f; // metres covered in one full stride at a run
    float legSwing = 38.0f;    // degrees a leg swings each way at a run

    State state() const { return state_; }
    // Where the stride is, 0 ... 1.
    float phase() const { return phase_; }
    float gaitSpeed() const { return gait_; }
    static const char* stateName(State s);

    void start() override;
    void lateUpdate() override;

private:
    struct Part {
        Handle<Object> object;
        Quat rest;
        float side = 0.0f;   // legs: -1 left, 1 right
        bool front = false;
        float pitch = 0.0f;  // degrees shown now, over the rest
        float yaw = 0.0f;
    };
    float gaitFromAnimator(const Animator* animator, float measured) const;
    State nextState(const Animator* animator, float vertical, float dt);
    void pose(float dt);

    std::vector<Part> legs_;
    std::vector<Part> tails_;
    std::vector<Part> heads_;
    Vec3 last_{0.0f};
    bool haveLast_ = false;
    State state_ = State::Idle;
    float phase_ = 0.0f;
    float gait_ = 0.0f;
    float airborne_ = 0.0f; // seconds off the ground
    float landing_ = 0.0f;  // seconds of the landing pose left
    float clock_ = 0.0f;
    // The figure's Animator as of this structure version.
    uint64_t animatorVersion_ = 0;
    const Animator* animator_ = nullptr;
};

} // namespace eng
