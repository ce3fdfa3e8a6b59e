#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

// A glow over the picture at its object's screen point; the component's enabled switch shows it.
class LensFlare : public Component {
public:
    static void reflect(TypeBuilder<LensFlare>& t);

    Vec4 color{1.0f, 0.95f, 0.8f, 0.8f};
    float brightness = 1.0f;  // scales its size
};

} // namespace eng
