#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

// A flash of the screen that scenes bind to their buttons (a purchase, a reward): its "Flash"
// operation lays `color` over the screen, fading out over `seconds` of real time.
class ScreenFlash : public Component {
public:
    static void reflect(TypeBuilder<ScreenFlash>& t);

    Vec4 color{1.0f, 0.85f, 0.3f, 0.5f};
    float seconds = 0.6f;

    void Flash();
};

} // namespace eng
