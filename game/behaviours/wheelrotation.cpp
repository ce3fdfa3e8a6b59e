/*
 * Computes one turn per frame and applies it to the four wheels alike, so they roll in step. The
 * references are used without a check, so the scene has to set all four.
 */
#include "game/behaviours/wheelrotation.h"

#include "engine/core/Engine.h"

namespace game {

void wheelrotation::reflect(eng::TypeBuilder<wheelrotation>& t)
{
    t.field("wheelFR", &wheelrotation::wheelFR)
        .field("wheelFL", &wheelrotation::wheelFL)
        .field("wheelRR", &wheelrotation::wheelRR)
        .field("wheelRL", &wheelrotation::wheelRL);
}

void wheelrotation::update()
{
    // A 0.01 s frame gives 10 degrees.
    const eng::Vec3 turn(kDegreesPerSecond * engine().deltaTime(), 0.0f, 0.0f);
    wheelFR->rotate(turn, eng::Space::Self);
    wheelFL->rotate(turn, eng::Space::Self);
    wheelRR->rotate(turn, eng::Space::Self);
    wheelRL->rotate(turn, eng::Space::Self);
}

} // namespace game
