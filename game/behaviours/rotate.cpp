/*
 * Turns in lateUpdate, so the turn comes on top of rotations made during update.
 */
#include "game/behaviours/rotate.h"

#include "engine/core/Engine.h"

namespace game {

void rotate::reflect(eng::TypeBuilder<rotate>& t) { t.field("axis", &rotate::axis); }

void rotate::lateUpdate()
{
    transform().rotate(axis * engine().deltaTime(), eng::Space::Self);
}

} // namespace game
