#include "game/behaviours/rotarRotation.h"

#include "engine/core/Engine.h"

namespace game {

void rotarRotation::reflect(eng::TypeBuilder<rotarRotation>& t) { t.field("speed", &rotarRotation::speed); }

void rotarRotation::update()
{
    eng::Object& self = transform();
    const eng::Vec3 at = self.position();
    const eng::Quat facing = self.rotation();
    const eng::Vec3 spindle = facing * eng::axis::forward;
    if (glm::length(spindle) < 1e-6f) {
        return;
    }
    // A turn about the line through `at`, with the rotor's pose read once.
    const eng::Quat turn = glm::angleAxis(speed * engine().deltaTime() * eng::kDegToRad, glm::normalize(spindle));
    self.setPosition(at + turn * (at - at));
    self.setRotation(turn * facing);
}

} // namespace game
