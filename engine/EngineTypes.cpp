#include "engine/EngineTypes.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/ServiceTypes.h"

namespace eng {

void registerEngineTypes()
{
    registerServiceTypes();
    registerPhysicsTypes();
}

void installEngineSystems(Engine& engine)
{
    installServiceSystems(engine);
    installPhysics(engine);
}

} // namespace eng
