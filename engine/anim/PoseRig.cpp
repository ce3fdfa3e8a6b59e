/*
 * Turns a figure's leg, tail and head children procedurally each frame. start() collects the parts
 * and their rest rotations; lateUpdate() then measures the object's movement, settles a gait
 * speed, picks a state from it and the vertical speed, advances the stride phase and hands over to
 * pose(). That order matters, since the state depends on the new gait and the pose on state, gait
 * and phase together. Angles ease toward their targets, so a change of state blends instead of
 * snapping.
 */
#include "engine/anim/PoseRig.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTwoPi = 6.2831853f;
// How quickly a part follows its target pose, per second.
constexpr float kFollowRate = 28.0f;
// Off the ground this long before the figure lands with a crouch; and how long the crouch lasts.
constexpr float kLandAfter = 0.15f;
constexpr float kLandSeconds = 0.2f;
// Vertical speed, m/s, that means the figure is jumping or falling.
constexpr float kAirborneSpeed = 1.2f;

bool hasWord(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// Exponential easing gives the same result however the time is split into frames. At dt = 1/60 the
// factor is exp(-0.467), about 0.63, so some 37 % of the gap closes in that frame.
float follow(float shown, float target, float dt) { return target + (shown - target) * std::exp(-kFollowRate * dt); }

} // namespace

void PoseRig::reflect(TypeBuilder<PoseRig>& t)
{
    t.field("speedParameter", &PoseRig::speedParameter)
        .field("moveParameter", &PoseRig::moveParameter)
        .field("airParameter", &PoseRig::airParameter)
        .field("walkParameter", &PoseRig::walkParameter)
        .field("runParameter", &PoseRig::runParameter)
        .field("walkSpeed", &PoseRig::walkSpeed)
        .field("runSpeed", &PoseRig::runSpeed)
        .field("sprintSpeed", &PoseRig::sprintSpeed)
        .field("strideLength", &PoseRig::strideLength)
        .field("legSwing", &PoseRig::legSwing)
        .state("phase", &PoseRig::phase_)
        .state("gaitSpeed", &PoseRig::gait_);
}

const char* PoseRig::stateName(State s)
{
    // Indexed by the enum's value, so the names must stay in the order of State.
    constexpr const char* names[] = {"Idle", "Walk", "Run", "Sprint", "Jump", "Air", "Land"};
    return names[static_cast<int>(s)];
}

// Looks at direct children only and takes their rotation at this moment as the rest pose. A child
// added or renamed later is not picked up until this runs again.
void PoseRig::start()
{
    legs_.clear();
    tails_.clear();
    heads_.clear();
    for (Object* child : object().children()) {
        const std::string& name = child->name();
        Part part{Handle<Object>(child), child->localRotation()};
        // rfind with position 0 tests for a prefix, so "LegFrontLeft" matches but "FrontLeg" does
        // not. A leg without "Left" in its name counts as right, and one without "Front" as back.
        if (name.rfind("Leg", 0) == 0) {
            part.front = hasWord(name, "Front");
            part.side = hasWord(name, "Left") ? -1.0f : 1.0f;
            legs_.push_back(part);
        } else if (name == "Tail") {
            tails_.push_back(part);
        } else if (name == "Head") {
            heads_.push_back(part);
        }
    }
    last_ = object().position();
    haveLast_ = true;
}

// Tries the sources in order: the speed parameter, then the bools, then the measured speed. A
// speed of 6 with a move parameter of -0.5 gives 3, so moving backward strides too. When both
// bools are set, run wins.
float PoseRig::gaitFromAnimator(const Animator* animator, float measured) const
{
    if (animator && animator->isActiveAndEnabled()) {
        if (!speedParameter.empty() && animator->hasParameter(speedParameter)) {
            const float move = moveParameter.empty() || !animator->hasParameter(moveParameter)
                                   ? 1.0f
                                   : std::min(1.0f, std::fabs(animator->getFloat(moveParameter)));
            return animator->getFloat(speedParameter) * move;
        }
        const bool run = !runParameter.empty() && animator->getBool(runParameter);
        const bool walk = !walkParameter.empty() && animator->getBool(walkParameter);
        if (run || walk) {
            return run ? runSpeed : walkSpeed;
        }
        // A figure that names a bool but has neither set is standing, so it stays at 0 even if
        // something pushes the object along.
        if (!walkParameter.empty() || !runParameter.empty()) {
            return 0.0f;
        }
    }
    return measured;
}

// Advances the airborne and landing timers as well as choosing the state, so it must run once per
// frame. Being in the air takes priority and cancels a landing in progress.
PoseRig::State PoseRig::nextState(const Animator* animator, float vertical, float dt)
{
    const bool toldInAir = animator && !airParameter.empty() && animator->getBool(airParameter);
    if (toldInAir || std::fabs(vertical) > kAirborneSpeed) {
        airborne_ += dt;
        landing_ = 0.0f;
        return vertical > 0.0f ? State::Jump : State::Air;
    }
    // On the first grounded frame airborne_ still holds the whole flight time, and clearing it
    // below makes the crouch start once per flight. A hop of 0.1 s gets no crouch; one of 0.2 s
    // does.
    if (airborne_ > kLandAfter) {
        landing_ = kLandSeconds;
    }
    airborne_ = 0.0f;
    if (landing_ > 0.0f) {
        landing_ -= dt;
        return State::Land;
    }
    // With the default speeds, below 0.3 is Idle, up to 6 Walk, up to 7.5 Run and from there
    // Sprint. walkSpeed is no threshold here.
    if (gait_ < 0.3f) {
        return State::Idle;
    }
    if (gait_ < runSpeed) {
        return State::Walk;
    }
    return gait_ < sprintSpeed ? State::Run : State::Sprint;
}

void PoseRig::lateUpdate()
{
    const float dt = engine().deltaTime();
    // The speeds below divide by dt, so a paused frame leaves the pose, timers and last position
    // untouched.
    if (dt <= 0.0f) {
        return;
    }
    const Vec3 now = object().position();
    Vec3 moved = haveLast_ ? now - last_ : Vec3(0.0f);
    last_ = now;
    haveLast_ = true;
    // The component lookup is repeated only when the structure version has changed, not every
    // frame.
    if (animatorVersion_ != Object::structureVersion()) {
        animatorVersion_ = Object::structureVersion();
        animator_ = getComponent<Animator>();
    }
    const Animator* animator = animator_;
    const float across = std::hypot(moved.x, moved.z);
    // A respawn or a placement is a jump in position, not a stride.
    const bool teleported = across > std::max(3.0f, 4.0f * sprintSpeed * dt);
    if (teleported) {
        moved = Vec3(0.0f);
    }
    const float measured = teleported ? 0.0f : across / dt;
    gait_ = std::max(0.0f, gaitFromAnimator(animator, measured));
    state_ = nextState(animator, teleported ? 0.0f : moved.y / dt, dt);

    // The stride follows the ground covered; standing in place against a wall it still moves.
    const float covered = std::max(teleported ? 0.0f : across, 0.5f * gait_ * dt);
    // The phase holds still in Idle, Jump and Air, so the stride resumes where it stopped. Against
    // a wall at gait 6 with dt 0.02, covered is 0.06 m, which at a stride of 1.8 m adds about
    // 0.033. The lower bound on strideLength prevents division by zero.
    if (state_ != State::Idle && state_ != State::Jump && state_ != State::Air) {
        phase_ = std::fmod(phase_ + covered / std::max(strideLength, 0.1f), 1.0f);
    }
    clock_ += dt;
    pose(dt);
}

void PoseRig::pose(float dt)
{
    const float run = std::clamp(gait_ / std::max(runSpeed, 0.1f), 0.0f, 1.0f);
    // Legs swing 45 % of legSwing at the slowest and all of it from runSpeed up. At gait 3 with
    // the defaults, run is 0.5 and the swing about 27.6 degrees.
    const float swing = legSwing * (0.45f + 0.55f * run);
    const bool gallop = state_ == State::Sprint;
    for (Part& leg : legs_) {
        float target = 0.0f;
        switch (state_) {
        case State::Idle:
            break;
        case State::Walk:
        case State::Run:
        // In the trot, front left and back right get offset 0, front right and back left 0.5, half
        // a stride apart.
        case State::Sprint: {
            // A trot pairs the diagonals; a gallop moves the front pair, then the back pair.
            float offset = leg.front == (leg.side < 0.0f) ? 0.0f : 0.5f;
            if (gallop) {
                // Gives front left 0, front right 0.12, back left 0.5 and back right 0.62, so the
                // two legs of a pair land slightly apart.
                offset = (leg.front ? 0.0f : 0.5f) + (leg.side < 0.0f ? 0.0f : 0.12f);
            }
            target = swing * std::sin(kTwoPi * (phase_ + offset));
            break;
        }
        case State::Jump:
            target = leg.front ? -45.0f : 40.0f; // stretched out, front reaching forward
            break;
        case State::Air:
            target = leg.front ? -25.0f : 25.0f;
            break;
        case State::Land:
            target = leg.front ? 12.0f : -12.0f; // gathered under the body
            break;
        }
        leg.pitch = follow(leg.pitch, target, dt);
    }
    for (Part& tail : tails_) {
        // Idle sway runs on clock_ because the phase does not advance while standing.
        const float sway = state_ == State::Idle ? 14.0f * std::sin(1.3f * clock_) : (6.0f + 10.0f * run) * std::sin(kTwoPi * phase_);
        const float lift = state_ == State::Idle ? 0.0f : 8.0f + 18.0f * run + (state_ == State::Jump ? 15.0f : 0.0f);
        tail.yaw = follow(tail.yaw, sway, dt);
        tail.pitch = follow(tail.pitch, lift, dt);
    }
    for (Part& head : heads_) {
        const bool moving = state_ == State::Walk || state_ == State::Run || state_ == State::Sprint;
        // Twice the stride frequency, so the head bobs two times per full stride.
        const float bob = moving ? 3.0f * (0.5f + run) * std::sin(2.0f * kTwoPi * phase_) : 1.5f * std::sin(0.8f * clock_);
        const float look = state_ == State::Idle ? 12.0f * std::sin(0.35f * clock_) : 0.0f;
        const float tip = state_ == State::Land ? 8.0f : (state_ == State::Jump ? -8.0f : 0.0f);
        head.pitch = follow(head.pitch, bob + tip, dt);
        head.yaw = follow(head.yaw, look, dt);
    }
    for (std::vector<Part>* parts : {&legs_, &tails_, &heads_}) {
        for (Part& p : *parts) {
            if (Object* o = p.object.get()) {
                // The offset is applied to the stored rest rotation rather than the current one,
                // so angles do not build up from frame to frame. A part whose handle no longer
                // resolves is skipped.
                o->setLocalRotation(p.rest * quatFromEuler(Vec3(p.pitch, p.yaw, 0.0f)));
            }
        }
    }
}

} // namespace eng
