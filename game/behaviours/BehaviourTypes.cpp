/*
 * Puts the behaviour components into the shared type registry, each under its class name. The
 * whole set is added in one pass, and the presence of a single member tells whether that pass has
 * already run.
 */
#include "game/behaviours/BehaviourTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/behaviours/Arrow.h"
#include "game/behaviours/BusRotation.h"
#include "game/behaviours/buttonRotate.h"
#include "game/behaviours/COFeed.h"
#include "game/behaviours/CollisionDetection.h"
#include "game/behaviours/GameConstant.h"
#include "game/behaviours/GizmoVisualizer.h"
#include "game/behaviours/InvokeEvents.h"
#include "game/behaviours/items.h"
#include "game/behaviours/Layers.h"
#include "game/behaviours/LockAxis.h"
#include "game/behaviours/movecube.h"
#include "game/behaviours/ParticleExamples.h"
#include "game/behaviours/PEDestoryTimed.h"
#include "game/behaviours/Respawning.h"
#include "game/behaviours/rotarRotation.h"
#include "game/behaviours/rotate.h"
#include "game/behaviours/RotationScript.h"
#include "game/behaviours/ScreenShotScript.h"
#include "game/behaviours/ShareAndRate.h"
#include "game/behaviours/slowmotiontest.h"
#include "game/behaviours/testanimator.h"
#include "game/behaviours/TestScript.h"
#include "game/behaviours/waypoint.h"
#include "game/behaviours/wheelrotation.h"

namespace game {

void registerBehaviourTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    // BusRotation stands for the whole set. It must therefore not be registered anywhere else
    // beforehand, or every other type here would be left out. Asking the registry, rather than
    // keeping a flag, ties the answer to what it really holds.
    if (registry.find("BusRotation")) {
        return;
    }
    // The strings match the class names letter for letter, including lower case ones such as
    // "rotate" and "items". Data that names a component depends on them, so renaming a class
    // should leave its string alone. A new behaviour needs its header above and a line here.
    registry.add<Arrow>("Arrow");
    registry.add<BusRotation>("BusRotation");
    registry.add<RotationScript>("RotationScript");
    registry.add<rotate>("rotate");
    registry.add<rotarRotation>("rotarRotation");
    registry.add<buttonRotate>("buttonRotate");
    registry.add<wheelrotation>("wheelrotation");
    registry.add<movecube>("movecube");
    registry.add<waypoint>("waypoint");
    registry.add<LockAxis>("LockAxis");
    registry.add<ScreenShotScript>("ScreenShotScript");
    registry.add<ShareAndRate>("ShareAndRate");
    registry.add<COFeed>("COFeed");
    registry.add<items>("items");
    registry.add<CollisionDetection>("CollisionDetection");
    registry.add<InvokeEvents>("InvokeEvents");
    registry.add<slowmotiontest>("slowmotiontest");
    registry.add<TestScript>("TestScript");
    registry.add<testanimator>("testanimator");
    registry.add<Layers>("Layers");
    registry.add<GizmoVisualizer>("GizmoVisualizer");
    registry.add<PEDestoryTimed>("PEDestoryTimed");
    registry.add<Respawning>("Respawning");
    registry.add<GameConstant>("GameConstant");
    registry.add<ParticleExamples>("ParticleExamples");
}

} // namespace game
