#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

// The scene's sky, fog and ambient light (one per scene; the first active one counts).
class Environment : public Component {
public:
    static void reflect(TypeBuilder<Environment>& t);

    Vec4 skyTop{0.28f, 0.56f, 0.93f, 1.0f};
    Vec4 skyBottom{0.78f, 0.89f, 0.98f, 1.0f};  // at the horizon
    Vec4 ambient{0.45f, 0.48f, 0.56f, 1.0f};
    bool fog = true;
    Vec4 fogColor{0.78f, 0.89f, 0.98f, 1.0f};
    float fogStart = 60.0f;   // distance from the camera where fog begins
    float fogEnd = 220.0f;    // distance where fog hides everything
};

} // namespace eng
