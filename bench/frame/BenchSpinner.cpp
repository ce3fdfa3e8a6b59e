/*
 * Makes the spinner's speed settable from scene files and registers the component types; a static
 * flag lets every BenchEngine ask again.
 */
#include "bench/frame/BenchSpinner.h"

#include "app/GameSetup.h"

namespace bench {

void BenchSpinner::reflect(eng::TypeBuilder<BenchSpinner>& t) { t.field("degreesPerSecond", &BenchSpinner::degreesPerSecond); }

void registerBenchTypes()
{
    static bool done = false;
    if (!done) {
        app::registerAllTypes();
        eng::TypeRegistry::get().add<BenchSpinner>("BenchSpinner");
        done = true;
    }
}

} // namespace bench
