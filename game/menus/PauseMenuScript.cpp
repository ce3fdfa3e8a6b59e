/*
 * Pauses and resumes a driving level and switches its steering scheme. Pausing sets a static flag,
 * shows the dialog and sets the time scale to 0; resume, restart and home each put flag and time
 * scale back. The scheme is stored as 1 for the steering wheel, 2 for buttons and 3 for tilt.
 * start() only sets the tick from it, while the option buttons also switch the on-screen controls
 * and store the new number.
 */
#include "game/menus/PauseMenuScript.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/LoadingRoutine.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"
#include "game/vehicles/VehicleStandardInput.h"

namespace game {

// Being static, the flag outlives a scene change; start() and leaveLevel() clear it so that a
// level does not begin as paused.
bool PauseMenuScript::isGamePaused = false;

void PauseMenuScript::reflect(eng::TypeBuilder<PauseMenuScript>& t)
{
    t.statik("isGamePaused", &PauseMenuScript::isGamePaused)
        .field("PauseDialog", &PauseMenuScript::PauseDialog)
        .field("buttonsTick", &PauseMenuScript::buttonsTick)
        .field("steeringTick", &PauseMenuScript::steeringTick)
        .field("TiltTick", &PauseMenuScript::TiltTick)
        .field("LeftButton", &PauseMenuScript::LeftButton)
        .field("RightButton", &PauseMenuScript::RightButton)
        .field("Steering", &PauseMenuScript::Steering)
        .field("loading", &PauseMenuScript::loading)
        .field("slider", &PauseMenuScript::slider)
        .op("PauseButtonClicked", &PauseMenuScript::PauseButtonClicked)
        .op("ResumeButtonClicked", &PauseMenuScript::ResumeButtonClicked)
        .op("RestartButtonClicked", &PauseMenuScript::RestartButtonClicked)
        .op("HomeButtonClicked", &PauseMenuScript::HomeButtonClicked)
        .op("ButtonsOptionClicked", &PauseMenuScript::ButtonsOptionClicked)
        .op("SteeringOptionClicked", &PauseMenuScript::SteeringOptionClicked)
        .op("TiltOptionClicked", &PauseMenuScript::TiltOptionClicked)
        .op("ShowPauseDailog", &PauseMenuScript::ShowPauseDailog)
        .op("HidePauseDialog", &PauseMenuScript::HidePauseDialog)
        .op("playerisactive", &PauseMenuScript::playerisactive)
        .op("loadAsync", &PauseMenuScript::loadAsync)
        .op("loadAsync1", &PauseMenuScript::loadAsync1);
}

void PauseMenuScript::start()
{
    isGamePaused = false;
    switch (keys::Controls.read(engine().store(), 2)) {
    case 1:
        tick(*steeringTick);
        break;
    case 2:
        tick(*buttonsTick);
        break;
    case 3:
        tick(*TiltTick);
        break;
    // A stored number outside 1 to 3 leaves the ticks as the scene set them.
    default:
        break;
    }
}

void PauseMenuScript::tick(eng::Object& shown)
{
    // Compares addresses, so shown has to be one of these three objects; any other would hide them
    // all. All three references must be set, since each is dereferenced.
    for (eng::Object* t : {&*buttonsTick, &*steeringTick, &*TiltTick}) {
        t->setActive(t == &shown);
    }
}

void PauseMenuScript::ButtonsOptionClicked()
{
    playButtonClick(engine());
    tick(*buttonsTick);
    Steering->setActive(false);
    LeftButton->setActive(true);
    RightButton->setActive(true);
    keys::Controls.write(engine().store(), 2);
    VehicleStandardInput::istilt = false;
}

void PauseMenuScript::SteeringOptionClicked()
{
    playButtonClick(engine());
    tick(*steeringTick);
    Steering->setActive(true);
    LeftButton->setActive(false);
    RightButton->setActive(false);
    keys::Controls.write(engine().store(), 1);
    VehicleStandardInput::istilt = false;
}

void PauseMenuScript::TiltOptionClicked()
{
    playButtonClick(engine());
    tick(*TiltTick);
    Steering->setActive(false);
    // Tilt is turned on through the vehicle input found in the scene, while the other two schemes
    // clear the static istilt directly.
    firstInScene<VehicleStandardInput>(engine(), "VehicleStandardInput (the vehicle input)").SetTilt();
    LeftButton->setActive(false);
    RightButton->setActive(false);
    keys::Controls.write(engine().store(), 3);
}

void PauseMenuScript::ShowPauseDailog()
{
    PauseDialog->setActive(true);
    // The 0 stays until HidePauseDialog(), ResumeButtonClicked() or leaveLevel() sets 1 again.
    engine().setTimeScale(0.0f);
}

void PauseMenuScript::HidePauseDialog()
{
    PauseDialog->setActive(false);
    engine().setTimeScale(1.0f);
}

void PauseMenuScript::PauseButtonClicked()
{
    playButtonClick(engine());
    isGamePaused = true;
    ShowPauseDailog();
}

void PauseMenuScript::ResumeButtonClicked()
{
    engine().setTimeScale(1.0f);
    playButtonClick(engine());
    eng::audio().setVolume(1.0f);
    // The level's GameplayScript must exist here, as its instance is dereferenced to bring back
    // the lives panel and the game buttons.
    GameplayScript& hud = *GameplayScript::Instance();
    hud.livesPanel().setActive(true);
    hud.ShowGameButtons();
    isGamePaused = false;
    HidePauseDialog();
}

// Runs before the load routine starts. Volume and time scale are set on the audio system and the
// engine, not on objects of this scene, so they are put back to 1 here and not left for the next
// scene to correct.
void PauseMenuScript::leaveLevel()
{
    GameplayScript::Instance()->nativeAdinactive->setActive(false);
    loading->setActive(true);
    playButtonClick(engine());
    eng::audio().setVolume(1.0f);
    isGamePaused = false;
    engine().setTimeScale(1.0f);
}

void PauseMenuScript::RestartButtonClicked()
{
    leaveLevel();
    startRoutine(loadAsync());
}

void PauseMenuScript::HomeButtonClicked()
{
    leaveLevel();
    startRoutine(loadAsync1());
    engine().loadScene("MainMenu");
}

void PauseMenuScript::playerisactive() {}

// The index is read at the moment of the call, so one handler serves every driving level without
// naming its scene.
eng::Routine PauseMenuScript::loadAsync() { return loadWithProgress(engine().buildIndex(), slider); }

eng::Routine PauseMenuScript::loadAsync1() { return loadWithProgress("MainMenu", slider); }

} // namespace game
