/*
 * Reads the position, zeroes the flagged coordinates and writes it back. With LockX alone set, (3,
 * 2, 5) becomes (0, 2, 5).
 */
#include "game/behaviours/LockAxis.h"

#include "engine/core/Engine.h"

namespace game {

void LockAxis::reflect(eng::TypeBuilder<LockAxis>& t)
{
    t.field("LockX", &LockAxis::LockX).field("LockY", &LockAxis::LockY).field("LockZ", &LockAxis::LockZ);
}

void LockAxis::update()
{
    eng::Vec3 p = transform().position();
    if (LockX) {
        p.x = 0.0f;
    }
    if (LockY) {
        p.y = 0.0f;
    }
    if (LockZ) {
        p.z = 0.0f;
    }
    transform().setPosition(p);
}

} // namespace game
