/*
 * Scales the turn by frame time: a 0.01 s frame gives 10 degrees about local z.
 */
#include "game/behaviours/buttonRotate.h"

#include "engine/core/Engine.h"

namespace game {

void buttonRotate::reflect(eng::TypeBuilder<buttonRotate>&) {}

void buttonRotate::update()
{
    transform().rotate(eng::Vec3(0.0f, 0.0f, kDegreesPerSecond * engine().deltaTime()), eng::Space::Self);
}

} // namespace game
