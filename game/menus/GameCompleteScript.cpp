/*
 * Leaves a finished level in one of two ways: onwards, which raises the saved level number, or
 * home, which leaves it alone. Both handlers show the loading object and reset the time scale
 * before they start a loading routine.
 */
#include "game/menus/GameCompleteScript.h"

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/LoadingRoutine.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"

#include <string>

namespace game {

void GameCompleteScript::reflect(eng::TypeBuilder<GameCompleteScript>& t)
{
    t.field("loading", &GameCompleteScript::loading)
        .field("slider", &GameCompleteScript::slider)
        .field("currentLevel", &GameCompleteScript::currentLevel)
        .op("NextButtonClicked", &GameCompleteScript::NextButtonClicked)
        .op("HomeButtonClicked", &GameCompleteScript::HomeButtonClicked)
        .op("loadAsync", &GameCompleteScript::loadAsync)
        .op("loadAsync1", &GameCompleteScript::loadAsync1);
}

void GameCompleteScript::NextButtonClicked()
{
    GameplayScript::Instance()->nativeAdinactive->setActive(false);
    loading->setActive(true);
    playButtonClick(engine());
    engine().setTimeScale(1.0f);
    eng::Store& store = engine().store();
    // With nothing saved the level counts as 1, so the next is 2. The saturating sum stays at the
    // largest value where a plain one would overflow.
    currentLevel = saturatingAdd(keys::CurrentLevel.read(store, 1), 1);
    keys::CurrentLevel.write(store, currentLevel);
    // The number is saved before this test, so finishing the last level stores kLastLevel + 1 and
    // leads to the main menu.
    startRoutine(currentLevel > kLastLevel ? loadAsync1() : loadAsync());
}

void GameCompleteScript::HomeButtonClicked()
{
    GameplayScript::Instance()->nativeAdinactive->setActive(false);
    loading->setActive(true);
    playButtonClick(engine());
    engine().setTimeScale(1.0f);
    startRoutine(loadAsync1());
}

// Needs currentLevel already raised: 3 loads "Level3".
eng::Routine GameCompleteScript::loadAsync() { return loadWithProgress("Level" + std::to_string(currentLevel), slider); }

eng::Routine GameCompleteScript::loadAsync1() { return loadWithProgress("MainMenu", slider); }

} // namespace game
