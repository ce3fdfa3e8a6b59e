/*
 * Handles the objective dialog of a driving level. Pressing OK restores normal time, shows the
 * lives panel and game buttons, switches off four named HUD objects, and then raises the static
 * GameplayScript::isGameStarted flag before closing the dialog.
 */
#include "game/missions/ObjectiveDialogScript1.h"

#include "engine/core/Engine.h"
#include "game/menus/ButtonClick.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void ObjectiveDialogScript1::reflect(eng::TypeBuilder<ObjectiveDialogScript1>& t)
{
    t.field("ObjectiveDialog", &ObjectiveDialogScript1::ObjectiveDialog)
        .op("ShowObjectiveDialog", &ObjectiveDialogScript1::ShowObjectiveDialog)
        .op("HideObjectiveDialog", &ObjectiveDialogScript1::HideObjectiveDialog)
        .op("OkButtonClicked", &ObjectiveDialogScript1::OkButtonClicked);
}

void ObjectiveDialogScript1::ShowObjectiveDialog() { ObjectiveDialog->setActive(true); }

void ObjectiveDialogScript1::HideObjectiveDialog() { ObjectiveDialog->setActive(false); }

void ObjectiveDialogScript1::OkButtonClicked()
{
    engine().setTimeScale(1.0f);
    playButtonClick(engine());
    GameplayScript::Instance()->livesPanel().setActive(true);
    // The hints are hidden after this call, so they end up off even if it switches some of them
    // on.
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameButtons();
    for (const char* hint : {"nitrobutton", "DriftButtonoff", "timebar", "Meter"}) {
        if (eng::Object* o = engine().find(hint)) {
            o->setActive(false);
        } else {
            // A hint that isn't found is logged and skipped, so the level still starts.
            engine().log().error(std::string("ObjectiveDialogScript1: no active \"") + hint + "\" in scene " +
                                 engine().sceneName() + " to hide");
        }
    }
    GameplayScript::isGameStarted = true;
    HideObjectiveDialog();
}

} // namespace game
