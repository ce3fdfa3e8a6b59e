/*
 * Searches for the click object by name on each press, so callers need no reference to it.
 */
#include "game/menus/ButtonClick.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <string>

namespace game {

void playButtonClick(eng::Engine& engine)
{
    eng::Object* click = engine.find("buttonclick");
    eng::AudioSource* source = click ? click->getComponent<eng::AudioSource>() : nullptr;
    if (!source) {
        // click tells the two failures apart: null means the object is missing, otherwise it lacks
        // an audio source.
        engine.log().error(std::string(click ? "the \"buttonclick\" object has no audio source" : "no \"buttonclick\" object") +
                           " in scene " + engine.sceneName() + ": the press plays no click");
        return;
    }
    source->play();
}

} // namespace game
