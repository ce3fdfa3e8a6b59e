/*
 * Chains the registration and installation functions of the engine's separate areas, so that one
 * call covers all of their types and another their systems.
 */
#include "engine/EngineTypes.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/ServiceTypes.h"
#include "engine/vehicle/VehicleTypes.h"

namespace eng {

void registerEngineTypes()
{
    registerServiceTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
}

void installEngineSystems(Engine& engine)
{
    installServiceSystems(engine);
    installPhysics(engine);
}

} // namespace eng
