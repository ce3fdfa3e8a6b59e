// Any bytes as a scene file: a scene or an error, never a crash.
#include "engine/EngineTypes.h"
#include "engine/scene/SceneDesc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (eng::registerEngineTypes(), true);
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const eng::Parsed<eng::SceneDesc> scene = eng::parseScene(text, "fuzz.json", FUZZ_TEMPLATES_DIR);
    if (!scene && scene.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
