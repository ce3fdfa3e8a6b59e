/*
 * Sets the playback speed of the animator on the same object once, at start.
 */
#include "game/behaviours/testanimator.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Ref.h"

namespace game {

void testanimator::reflect(eng::TypeBuilder<testanimator>&) {}

void testanimator::start()
{
    eng::Ref<eng::Animator> animator(getComponent<eng::Animator>());
    // This reference comes from no scene field, so it is named by hand.
    animator.setFieldName("Animator (on the same object)");
    animator->speed = kPlaybackSpeed;
}

} // namespace game
