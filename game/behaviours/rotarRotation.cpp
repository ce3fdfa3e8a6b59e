/*
 * Pivots on the object's own position, so it turns without travelling: 12.8 degrees in a 0.01 s
 * frame.
 */
#include "game/behaviours/rotarRotation.h"

#include "engine/core/Engine.h"

namespace game {

void rotarRotation::reflect(eng::TypeBuilder<rotarRotation>& t) { t.field("speed", &rotarRotation::speed); }

void rotarRotation::update()
{
    eng::Object& self = transform();
    self.rotateAround(self.position(), self.forward(), speed * engine().deltaTime());
}

} // namespace game
