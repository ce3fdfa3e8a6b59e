/*
 * Lets a level open and close its objective dialog; pressing OK restores normal time, raises a
 * shared start flag and closes the dialog.
 */
#include "game/missions/ObjectiveDialogScript.h"

#include "engine/core/Engine.h"
#include "game/vehicles/GameplayScript.h"

namespace game {

void ObjectiveDialogScript::reflect(eng::TypeBuilder<ObjectiveDialogScript>& t)
{
    t.field("ObjectiveDialog", &ObjectiveDialogScript::ObjectiveDialog)
        .op("ShowObjectiveDialog", &ObjectiveDialogScript::ShowObjectiveDialog)
        .op("HideObjectiveDialog", &ObjectiveDialogScript::HideObjectiveDialog)
        .op("OkButtonClicked", &ObjectiveDialogScript::OkButtonClicked);
}

void ObjectiveDialogScript::ShowObjectiveDialog() { ObjectiveDialog->setActive(true); }

void ObjectiveDialogScript::HideObjectiveDialog() { ObjectiveDialog->setActive(false); }

void ObjectiveDialogScript::OkButtonClicked()
{
    engine().setTimeScale(1.0f);
    // The flag is static, so code that holds no reference to this dialog can read it.
    GameplayScript::isGameStarted = true;
    HideObjectiveDialog();
}

} // namespace game
