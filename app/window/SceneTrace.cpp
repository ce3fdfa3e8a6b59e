/*
 * Writes each loaded scene's name, flushed at once for waiting readers.
 */
#include "app/window/SceneTrace.h"

#include "engine/scene/Scene.h"

#include <ostream>

namespace app {

void SceneTrace::sceneLoaded(eng::Engine&, eng::Scene& scene) { out_ << "scene: " << scene.name() << std::endl; }

} // namespace app
