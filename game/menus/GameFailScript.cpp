/*
 * Handles the two buttons of the level-failed dialog. Both hide the object that GameplayScript
 * refers to, show the loading screen, put the time scale back to 1 and start a load routine.
 * Restart loads the engine's build index, home loads MainMenu by name.
 */
#include "game/menus/GameFailScript.h"

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/LoadingRoutine.h"
#include "game/vehicles/GameplayScript.h"

namespace game {

void GameFailScript::reflect(eng::TypeBuilder<GameFailScript>& t)
{
    t.field("loading", &GameFailScript::loading)
        .field("slider", &GameFailScript::slider)
        .op("RestartButtonClicked", &GameFailScript::RestartButtonClicked)
        .op("HomeButtonClicked", &GameFailScript::HomeButtonClicked)
        .op("loadAsync", &GameFailScript::loadAsync)
        .op("loadAsync1", &GameFailScript::loadAsync1);
}

void GameFailScript::RestartButtonClicked()
{
    GameplayScript::Instance()->nativeAdinactive->setActive(false);
    loading->setActive(true);
    engine().setTimeScale(1.0f);
    playButtonClick(engine());
    startRoutine(loadAsync());
}

void GameFailScript::HomeButtonClicked()
{
    GameplayScript::Instance()->nativeAdinactive->setActive(false);
    loading->setActive(true);
    playButtonClick(engine());
    engine().setTimeScale(1.0f);
    startRoutine(loadAsync1());
}

// The index is an int, so SceneTarget takes its build-index form; the text in loadAsync1() makes
// it a scene name.
eng::Routine GameFailScript::loadAsync() { return loadWithProgress(engine().buildIndex(), slider); }

eng::Routine GameFailScript::loadAsync1() { return loadWithProgress("MainMenu", slider); }

} // namespace game
