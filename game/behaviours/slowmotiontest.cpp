/*
 * The scale of 1 set at start becomes 0.5 at the next update; other values, such as 0, are left
 * alone.
 */
#include "game/behaviours/slowmotiontest.h"

#include "engine/core/Engine.h"

namespace game {

void slowmotiontest::reflect(eng::TypeBuilder<slowmotiontest>&) {}

void slowmotiontest::start() { engine().setTimeScale(1.0f); }

void slowmotiontest::update()
{
    if (engine().timeScale() == 1.0f) {
        engine().setTimeScale(kSlowScale);
    }
}

} // namespace game
