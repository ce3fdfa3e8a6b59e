#pragma once
#include "engine/core/Engine.h"

namespace bench {

// The peer workload's scripted object: turns about its own y axis by half a radian a second.
class BenchSpinner : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<BenchSpinner>& t);
    void update() override { object().rotate({0.0f, degreesPerSecond * engine().deltaTime(), 0.0f}); }

    float degreesPerSecond = 28.6478897f;
};

// Registers the engine's, the game's and the bench's component types, once.
void registerBenchTypes();

} // namespace bench
