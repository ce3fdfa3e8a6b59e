/*
 * Defines the storage of two class-wide values and registers both as statics with the type system.
 */
#include "game/menus/GameConstants.h"

namespace game {

int GameConstants::enviormentNo = 1;
bool GameConstants::animalPicked = false;

void GameConstants::reflect(eng::TypeBuilder<GameConstants>& t)
{
    t.statik("enviormentNo", &GameConstants::enviormentNo).statik("animalPicked", &GameConstants::animalPicked);
}

} // namespace game
