/*
 * Turns the object by frame time, so speed is independent of frame rate.
 */
#include "game/behaviours/BusRotation.h"

#include "engine/core/Engine.h"

namespace game {

void BusRotation::reflect(eng::TypeBuilder<BusRotation>&) {}

void BusRotation::update()
{
    transform().rotate(eng::Vec3(0.0f, kDegreesPerSecond * engine().deltaTime(), 0.0f), eng::Space::Self);
}

} // namespace game
