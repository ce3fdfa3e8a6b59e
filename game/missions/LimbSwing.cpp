/*
 * Advances one phase angle each frame and poses the limbs from its sine, the legs opposed to each
 * other. An unset limb is skipped.
 */
#include "game/missions/LimbSwing.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

#include <cmath>

namespace game {

void LimbSwing::reflect(eng::TypeBuilder<LimbSwing>& t)
{
    t.field("leftLeg", &LimbSwing::leftLeg)
        .field("rightLeg", &LimbSwing::rightLeg)
        .field("leftArm", &LimbSwing::leftArm)
        .field("rightArm", &LimbSwing::rightArm)
        .field("swing", &LimbSwing::swing)
        .field("stepRate", &LimbSwing::stepRate)
        .field("dance", &LimbSwing::dance)
        .state("phase", &LimbSwing::phase_);
}

void LimbSwing::update()
{
    // Reparenting can change which Animator is found above, so the search reruns when the
    // structure version changes and the cached pointer serves the frames between.
    if (seenVersion_ != eng::Object::structureVersion()) {
        seenVersion_ = eng::Object::structureVersion();
        animator_ = object().getComponentInParent<eng::Animator>();
    }
    const eng::Animator* animator = animator_;
    // No Animator counts as dancing, so the getFloat below is not reached with a null pointer.
    const bool dancing = dance || !animator;
    const float pace = dancing ? 1.0f : animator->getFloat("Forward");
    // The phase wraps at a full turn, 2 pi; at pace 1 and 1.6 strides a second that takes 0.625
    // seconds.
    phase_ = std::fmod(phase_ + 6.2831853f * stepRate * pace * engine().deltaTime(), 6.2831853f);
    const float s = std::sin(phase_) * swing * pace;
    const float lift = dancing ? 150.0f : 0.0f;
    if (eng::Object* o = leftLeg.get()) {
        o->setLocalEulerAngles(eng::Vec3(s, 0.0f, 0.0f));
    }
    if (eng::Object* o = rightLeg.get()) {
        o->setLocalEulerAngles(eng::Vec3(-s, 0.0f, 0.0f));
    }
    if (eng::Object* o = leftArm.get()) {
        o->setLocalEulerAngles(eng::Vec3(-s - lift, 0.0f, dancing ? s : 0.0f));
    }
    if (eng::Object* o = rightArm.get()) {
        o->setLocalEulerAngles(eng::Vec3(s - lift, 0.0f, dancing ? -s : 0.0f));
    }
}

} // namespace game
