#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace eng {
class Animator;
}

namespace game {

// A figure's legs and arms swinging: walking, as fast and as far as the "Forward" parameter of
// the Animator on its object or above says; dancing, to a steady beat with the arms up, when told
// to or when no Animator is above it (a figure set loose from its walking model).
class LimbSwing : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LimbSwing>& t);

    eng::Ref<eng::Object> leftLeg;
    eng::Ref<eng::Object> rightLeg;
    eng::Ref<eng::Object> leftArm;
    eng::Ref<eng::Object> rightArm;
    float swing = 35.0f;     // degrees either way at full speed
    float stepRate = 1.6f;   // strides per second at full speed
    bool dance = false;

    void update() override;

private:
    float phase_ = 0.0f;     // radians
    // The Animator on the object or above as of this structure version.
    uint64_t seenVersion_ = 0;
    const eng::Animator* animator_ = nullptr;
};

} // namespace game
