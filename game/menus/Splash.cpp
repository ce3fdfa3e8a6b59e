/*
 * Waits 3.5 seconds on a named call, then loads MainMenu asynchronously; the name matches the one
 * reflect registers.
 */
#include "game/menus/Splash.h"

#include "engine/core/Engine.h"

namespace game {

void Splash::reflect(eng::TypeBuilder<Splash>& t) { t.op("LoadSplash", &Splash::LoadSplash); }

void Splash::start()
{
    engine().application().sleepTimeout = -1;
    invoke("LoadSplash", kShowSeconds);
}

void Splash::LoadSplash() { engine().loadSceneAsync("MainMenu"); }

} // namespace game
