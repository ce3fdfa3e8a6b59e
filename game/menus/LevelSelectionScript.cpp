/*
 * Drives the level list from two saved numbers. start() reads the total of unlocked levels, stores
 * it as the current level and hides that many locks. A level button overwrites the current level
 * with its own, then loads the scene named after it while the loading screen is up.
 */
#include "game/menus/LevelSelectionScript.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "engine/ui/Slider.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/LoadingRoutine.h"
#include "game/runlevels/SavedKeys.h"

#include <algorithm>
#include <string>

namespace game {

void LevelSelectionScript::reflect(eng::TypeBuilder<LevelSelectionScript>& t)
{
    t.field("locks", &LevelSelectionScript::locks);
    t.field("currentlevel", &LevelSelectionScript::currentlevel);
    t.field("loading", &LevelSelectionScript::loading);
    t.field("slider", &LevelSelectionScript::slider);
    t.op("LevelButtonClicked", &LevelSelectionScript::LevelButtonClicked);
    t.op("SelectButtonClicked", &LevelSelectionScript::SelectButtonClicked);
    t.op("BackButtonClicked", &LevelSelectionScript::BackButtonClicked);
    t.op("loadAsync1", &LevelSelectionScript::loadAsync1);
    t.op("loadAsync2", &LevelSelectionScript::loadAsync2);
}

void LevelSelectionScript::start()
{
    engine().setTimeScale(1.0f);
    locks.assign(kLevelsShown, {});
    eng::Store& store = engine().store();
    const int total = keys::totalLevels.read(store, 1);
    engine().log().info("TotalLevels = " + std::to_string(total));
    keys::CurrentLevel.write(store, total);

    eng::Ref<eng::Object> lockParent(engine().find("Locks"));
    lockParent.setFieldName("Locks");
    for (size_t k = 0; k < locks.size(); ++k) {
        locks[k].setFieldName("locks");
        // Lock k is child k of the "Locks" object, so the children must stand in level order.
        locks[k].set(lockParent->child(k));
    }
    for (const eng::Ref<eng::Object>& lock : locks) {
        lock->setActive(true);
    }
    // Clamping keeps the index inside the list: a total of 3 hides locks 0 to 2, 20 hides all 15,
    // and 0 or less hides none.
    const int unlocked = std::clamp(total, 0, kLevelsShown);
    for (int k = 0; k < unlocked; ++k) {
        locks[static_cast<size_t>(k)]->setActive(false);
    }
}

void LevelSelectionScript::LevelButtonClicked(int level)
{
    playButtonClick(engine());
    eng::Store& store = engine().store();
    keys::CurrentLevel.write(store, savedSum(engine(), keys::CurrentLevel, level, 1));
    // Must be set before loadAsync2() is called, because that call builds the scene name from it:
    // 4 gives "Level4".
    currentlevel = keys::CurrentLevel.read(store);
    loading->setActive(true);
    startRoutine(loadAsync2());
}

void LevelSelectionScript::SelectButtonClicked() { playButtonClick(engine()); }

void LevelSelectionScript::BackButtonClicked()
{
    loading->setActive(true);
    startRoutine(loadAsync1());
}

eng::Routine LevelSelectionScript::loadAsync1() { return loadWithProgress("MainMenu", slider); }

eng::Routine LevelSelectionScript::loadAsync2() { return loadWithProgress("Level" + std::to_string(currentlevel), slider); }

} // namespace game
