/*
 * Finds the object named "Levels" at start and keeps it in a reflected reference.
 */
#include "game/menus/LevelManagerScript.h"

#include "engine/core/Engine.h"

namespace game {

void LevelManagerScript::reflect(eng::TypeBuilder<LevelManagerScript>& t) { t.field("LevelParent", &LevelManagerScript::LevelParent); }

void LevelManagerScript::start() { LevelParent.set(engine().find("Levels")); }

} // namespace game
