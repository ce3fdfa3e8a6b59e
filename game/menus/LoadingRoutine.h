#pragma once
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

#include <string>
#include <variant>

namespace eng {
class Slider;
}

namespace game {

// A scene to load: by its name, or by its build index.
using SceneTarget = std::variant<std::string, int>;

// The loading-screen move: asks for the scene, lets it take over as soon as it is ready, and
// shows the load's progress (0 to 100) on the owner's slider once a frame until it is done.
eng::Routine loadWithProgress(SceneTarget target, const eng::Ref<eng::Slider>& slider);

} // namespace game
