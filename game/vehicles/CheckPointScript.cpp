/*
 * Advances a chain of checkpoints by always treating the first child of "checkpoints" as the
 * current one. start() shows that child; each pass then shows its successor, hides the passed
 * checkpoint and takes it out of the parent. The shared checkpointcount is raised only for the
 * length of that step.
 */
#include "game/vehicles/CheckPointScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/TimeLord.h"
#include "game/vehicles/TimeTrialScript.h"

namespace game {

int CheckPointScript::checkpointcount = 0;

void CheckPointScript::reflect(eng::TypeBuilder<CheckPointScript>& t)
{
    t.statik("checkpointcount", &CheckPointScript::checkpointcount)
        .state("checkpointParent", &CheckPointScript::checkpointParent)
        .op("enableNextCheckPoint", &CheckPointScript::enableNextCheckPoint);
}

void CheckPointScript::start()
{
    checkpointcount = 0;
    checkpointParent.setFieldName("checkpointParent (the object named \"checkpoints\")");
    checkpointParent.set(engine().find("checkpoints"));
    if (eng::Object* showing = checkpointParent->child(static_cast<size_t>(checkpointcount))) {
        showing->setActive(true);
    }
}

void CheckPointScript::onTriggerEnter(eng::Collider& other)
{
    // A second collider of the car reaching the checkpoint in the same step finds it passed.
    if (!other.object().compareTag("sitcar") || !object().activeInHierarchy()) {
        return;
    }
    TimeTrialScript::currenttime += kBonusSeconds;
    // The passed checkpoint is still child 0 here, so the count goes from 0 to 1, child 1 is
    // shown, and enableNextCheckPoint() lowers the count to 0 again.
    checkpointcount += 1;
    enableNextCheckPoint();
    eng::Object* checkpoint = object().parent();
    if (!checkpoint) {
        throw eng::MissingReference("the checkpoint (the parent of the checkpoint's volume)");
    }
    checkpoint->setActive(false);
    // Detaching moves the successor to child 0, which is what index 0 must mean at the next pass.
    checkpoint->setParent(nullptr);
    if (TimeLord* rewind = engine().findFirst<TimeLord>()) {
        rewind->ClearTargetMovements();
    }
}

void CheckPointScript::enableNextCheckPoint()
{
    if (checkpointParent->childCount() != 1) {
        if (eng::Object* next = checkpointParent->child(static_cast<size_t>(checkpointcount))) {
            next->setActive(true);
        }
    }
    checkpointcount -= 1;
}

} // namespace game
