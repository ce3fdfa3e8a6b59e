/*
 * Turns three mode buttons into a saved number. Each handler passes its own constant to
 * pickMode(), which stores it and loads LevelSelection; the back button loads MainMenu and leaves
 * the saved mode as it was.
 */
#include "game/menus/ModeSelectionScript.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "game/menus/ButtonClick.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void ModeSelectionScript::reflect(eng::TypeBuilder<ModeSelectionScript>& t)
{
    t.op("FreeModeClicked", &ModeSelectionScript::FreeModeClicked);
    t.op("TimeTrialModeClicked", &ModeSelectionScript::TimeTrialModeClicked);
    t.op("ArcadeModeClicked", &ModeSelectionScript::ArcadeModeClicked);
    t.op("backbuttonclicked", &ModeSelectionScript::backbuttonclicked);
}

void ModeSelectionScript::FreeModeClicked() { pickMode(kFreeMode); }

void ModeSelectionScript::TimeTrialModeClicked() { pickMode(kTimeTrialMode); }

void ModeSelectionScript::ArcadeModeClicked() { pickMode(kArcadeMode); }

void ModeSelectionScript::backbuttonclicked()
{
    playButtonClick(engine());
    engine().loadScene("MainMenu");
}

void ModeSelectionScript::pickMode(int mode)
{
    // Stored before the load is requested, so the mode is in place when the next scene starts;
    // arcade, for example, stores 3.
    keys::SelectedMode.write(engine().store(), mode);
    engine().loadScene("LevelSelection");
    playButtonClick(engine());
}

} // namespace game
