#include "game/menus/GameConstants.h"

namespace game {

int GameConstants::enviormentNo = 1;

void GameConstants::reflect(eng::TypeBuilder<GameConstants>& t) { t.statik("enviormentNo", &GameConstants::enviormentNo); }

} // namespace game
