/*
 * Measures one engine frame over a scene full of small rotating components. The component type is
 * registered, the scene is built with a temporary data folder, and one frame runs untimed before
 * the measured loop.
 */
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A component with the per-frame work of a typical small behaviour: read the clock, move a bit.
class Spinner : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Spinner>& t) { t.field("speed", &Spinner::speed); }
    // Scaling by the frame time keeps the turn per second the same at any rate: 30 at 1/60 s is
    // 0.5 a frame.
    void update() override { object().rotate({0.0f, speed * engine().deltaTime(), 0.0f}); }
    float speed = 30.0f;
};

void registerOnce()
{
    // The library may call the benchmark function several times while it looks for an iteration
    // count, but the type is added once per process.
    static bool done = false;
    if (!done) {
        eng::TypeRegistry::get().add<Spinner>("BenchSpinner");
        done = true;
    }
}

// One frame of a scene with 10,000 active components on 10,000 objects in 100 groups.
void BM_FrameWith10000Components(benchmark::State& state)
{
    registerOnce();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/frame-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.dataDir = dir;
    settings.echoLog = false;
    {
        // The engine lives in an inner block so that it is destroyed before its data folder is
        // removed.
        eng::Engine engine(settings);
        const auto& type = eng::TypeRegistry::get().require<Spinner>();
        for (int g = 0; g < 100; ++g) {
            eng::Object& group = engine.createObject("Group");
            for (int i = 0; i < 100; ++i) {
                eng::Object& o = engine.scene().createObject("Spinner", &group);
                o.addComponent(type);
            }
        }
        // Keeps any first-frame work of the new components out of the timing.
        engine.frame(1.0f / 60.0f);
        for (auto _ : state) {
            engine.frame(1.0f / 60.0f);
        }
        state.counters["components"] = static_cast<double>(engine.scene().components().size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameWith10000Components)->Unit(benchmark::kMicrosecond);

} // namespace
