/*
 * Runs an endless sprite cycle on one image. start() sets the beat and launches flicker(), whose
 * five waits of 0.03 make a cycle of about 0.15 game seconds.
 */
#include "game/vehicles/FlameAnimation.h"

#include "engine/core/Engine.h"

namespace game {

void FlameAnimation::reflect(eng::TypeBuilder<FlameAnimation>& t)
{
    t.field("flame1", &FlameAnimation::flame1)
        .field("flame2", &FlameAnimation::flame2)
        .field("flame3", &FlameAnimation::flame3)
        .field("flame4", &FlameAnimation::flame4)
        .field("Flame", &FlameAnimation::Flame)
        .state("time", &FlameAnimation::time);
}

void FlameAnimation::start()
{
    // Set before the routine starts, since its first wait reads this value.
    time = 0.03f;
    startRoutine(flicker());
}

eng::Routine FlameAnimation::flicker()
{
    for (;;) {
        co_await eng::WaitForSeconds{time};
        // Undoes the hiding that ended the previous pass; the wait above is the hidden beat.
        Flame->setEnabled(true);
        Flame->setSprite(flame1);
        co_await eng::WaitForSeconds{time};
        Flame->setSprite(flame2);
        co_await eng::WaitForSeconds{time};
        Flame->setSprite(flame3);
        co_await eng::WaitForSeconds{time};
        Flame->setSprite(flame4);
        co_await eng::WaitForSeconds{time};
        Flame->setEnabled(false);
    }
}

} // namespace game
