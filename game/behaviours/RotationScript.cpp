/*
 * Scales the turn by frame time: at speed 50, a factor of 1 on y gives 0.5 degrees in a 0.01 s
 * frame.
 */
#include "game/behaviours/RotationScript.h"

#include "engine/core/Engine.h"

namespace game {

void RotationScript::reflect(eng::TypeBuilder<RotationScript>& t)
{
    t.field("speed", &RotationScript::speed).field("RotateFactor", &RotationScript::RotateFactor);
}

void RotationScript::update()
{
    transform().rotate(RotateFactor * speed * engine().deltaTime(), eng::Space::World);
}

} // namespace game
