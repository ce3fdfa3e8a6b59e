/*
 * Stores the level picked and moves on to the Environment Selection scene, or goes back to
 * MainMenu. Scenes are loaded here with loadScene() and not through a progress routine, so a still
 * image stands in for the progress bar.
 */
#include "game/menus/LevelSelectionScriptScroll.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "game/menus/ButtonClick.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void LevelSelectionScriptScroll::reflect(eng::TypeBuilder<LevelSelectionScriptScroll>& t)
{
    t.op("LevelButtonClicked", &LevelSelectionScriptScroll::LevelButtonClicked);
    t.op("BackButtonClicked", &LevelSelectionScriptScroll::BackButtonClicked);
}

void LevelSelectionScriptScroll::start() { engine().setTimeScale(1.0f); }

void LevelSelectionScriptScroll::LevelButtonClicked(int level)
{
    playButtonClick(engine());
    keys::CurrentLevel.write(engine().store(), savedSum(engine(), keys::CurrentLevel, level, 1));
    eng::Object* picture = engine().find("Loading");
    // The component is looked up only if the object was found; otherwise the reference is built
    // from null.
    eng::Ref<eng::Image> loadingImage(picture ? picture->getComponent<eng::Image>() : nullptr);
    loadingImage.setFieldName("Loading");
    loadingImage->setEnabled(true);
    engine().loadScene("Environment Selection");
}

void LevelSelectionScriptScroll::BackButtonClicked()
{
    playButtonClick(engine());
    engine().loadScene("MainMenu");
}

} // namespace game
