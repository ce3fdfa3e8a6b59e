#pragma once
#include "engine/core/EngineSystem.h"

#include <iosfwd>

namespace app {

// Prints "scene: NAME" each time a scene goes live (GAME_TRACE_SCENES=1), for scripts that drive
// the window.
class SceneTrace : public eng::EngineSystem {
public:
    explicit SceneTrace(std::ostream& out) : out_(out) {}
    void sceneLoaded(eng::Engine&, eng::Scene& scene) override;

private:
    std::ostream& out_;
};

} // namespace app
