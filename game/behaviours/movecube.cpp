/*
 * The button operations set and clear a flag that update polls, so movement lasts from press to
 * release; a 0.02 s frame covers 0.1 units.
 */
#include "game/behaviours/movecube.h"

#include "engine/core/Engine.h"

namespace game {

void movecube::reflect(eng::TypeBuilder<movecube>& t)
{
    t.state("isforward", &movecube::isforward)
        .op("forwarddownclick", &movecube::forwarddownclick)
        .op("forwardupclick", &movecube::forwardupclick);
}

void movecube::update()
{
    if (isforward) {
        eng::Object& self = transform();
        self.setPosition(self.position() + self.forward() * (kUnitsPerSecond * engine().deltaTime()));
    }
}

} // namespace game
