/*
 * Binds the showcase entry's members to scene fields of the same names; the component is plain
 * data and does no work per frame.
 */
#include "game/behaviours/ParticleExamples.h"

namespace game {

void ParticleExamples::reflect(eng::TypeBuilder<ParticleExamples>& t)
{
    t.field("title", &ParticleExamples::title)
        .field("description", &ParticleExamples::description)
        .field("isWeaponEffect", &ParticleExamples::isWeaponEffect)
        .field("particlePrefab", &ParticleExamples::particlePrefab)
        .field("particlePosition", &ParticleExamples::particlePosition)
        .field("particleRotation", &ParticleExamples::particleRotation);
}

} // namespace game
