/*
 * Schedules a single delayed call at start that enables each listed box collider; an empty list
 * simply does nothing. The call goes by name, so the string in start must match the one in
 * reflect.
 */
#include "game/missions/EnableTrafficColliders.h"

#include "engine/physics/BoxCollider.h"

namespace game {

void EnableTrafficColliders::reflect(eng::TypeBuilder<EnableTrafficColliders>& t)
{
    t.field("trafficCars", &EnableTrafficColliders::trafficCars)
        .op("EnableBoxCollidersOfTrafficCars", &EnableTrafficColliders::EnableBoxCollidersOfTrafficCars);
}

void EnableTrafficColliders::start() { invoke("EnableBoxCollidersOfTrafficCars", kDelay); }

void EnableTrafficColliders::EnableBoxCollidersOfTrafficCars()
{
    for (const eng::Ref<eng::BoxCollider>& box : trafficCars) {
        box->setEnabled(true);
    }
}

} // namespace game
