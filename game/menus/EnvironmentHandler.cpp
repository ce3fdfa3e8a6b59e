/*
 * Answers two buttons by loading another scene; the chosen index is handed on through
 * GameConstants, not through an object of this scene.
 */
#include "game/menus/EnvironmentHandler.h"

#include "engine/core/Engine.h"
#include "game/menus/GameConstants.h"

namespace game {

void EnvironmentHandler::reflect(eng::TypeBuilder<EnvironmentHandler>& t)
{
    t.op("BackButtonClicked", &EnvironmentHandler::BackButtonClicked);
    t.op("EnvironmentButtonClicked", &EnvironmentHandler::EnvironmentButtonClicked);
}

void EnvironmentHandler::BackButtonClicked() { engine().loadScene("MainMenu"); }

void EnvironmentHandler::EnvironmentButtonClicked(int index)
{
    // Stored before the load is requested, so the next scene finds it.
    GameConstants::enviormentNo = index;
    engine().loadScene("BusSelection");
}

} // namespace game
