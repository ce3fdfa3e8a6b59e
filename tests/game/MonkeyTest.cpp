// A seeded monkey: random presses, drags, keys, axes, tilt and held buttons over every scene of the
// scene list, frame after frame. Under the sanitizers any fault ends the run with its seed printed.
//   MONKEY_SEED=N   replay one run
//   MONKEY_FRAMES=N frames per scene (default 240; the long run before a release is 20000)
#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/menus/GameSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

unsigned envNumber(const char* name, unsigned otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : otherwise;
}

class Monkey {
public:
    Monkey(eng::Engine& engine, unsigned seed) : engine_(engine), random_(seed) {}

    // One random input, then one frame of random length.
    void step()
    {
        eng::Input& input = engine_.system<eng::Input>();
        eng::UiSystem& ui = engine_.system<eng::UiSystem>();
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            // A press (and sometimes a drag) on an interface element that takes the pointer.
            std::vector<eng::Graphic*> targets;
            for (eng::Graphic* g : ui.drawOrder()) {
                if (g->raycastTarget) {
                    targets.push_back(g);
                }
            }
            if (targets.empty()) {
                break;
            }
            const eng::Vec2 at = targets[pick(targets.size())]->rectTransform()->screenRect(ui.screenSize()).center();
            ui.pointerDown(at);
            if (pick(3) == 0) {
                ui.pointerDrag(at + eng::Vec2(uniform(-200.0f, 200.0f), uniform(-200.0f, 200.0f)));
            }
            ui.pointerUp(at);
            break;
        }
        case 3: {
            static const char* keys[] = {"Escape", "Return", "Space", "F", "W", "A", "R", "G", "LeftArrow",
                "RightArrow", "PageUp", "PageDown", "Tab", "LeftControl", "RightControl"};
            input.setKey(*eng::keyFromName(keys[pick(std::size(keys))]), pick(2) == 0);
            break;
        }
        case 4: {
            static const char* axes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
            input.setTouchAxis(axes[pick(std::size(axes))], uniform(-1.0f, 1.0f));
            break;
        }
        case 5:
            input.setAcceleration(uniform(-1.0f, 1.0f));
            break;
        case 6: {
            static const char* buttons[] = {"Jump", "Sprint"};
            input.setTouchButton(buttons[pick(std::size(buttons))], pick(2) == 0);
            break;
        }
        default:
            break;
        }
        engine_.frame(pick(10) == 0 ? uniform(0.0f, 0.5f) : 1.0f / 60.0f);
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }

    eng::Engine& engine_;
    std::mt19937 random_;
};

TEST(Monkey, RandomInputOverEverySceneBreaksNothing)
{
    static const bool registered = [] {
        eng::registerEngineTypes();
        game::registerGameTypes();
        return true;
    }();
    (void)registered;
    const unsigned seed = envNumber("MONKEY_SEED", std::random_device{}());
    const unsigned framesPerScene = envNumber("MONKEY_FRAMES", 240);
    // Printed first, so that a sanitizer's abort still shows which run it was.
    std::printf("monkey seed %u (replay: MONKEY_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE("monkey seed " + std::to_string(seed));

    testing_support::TempDir data;
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
    settings.dataDir = data.path();
    settings.echoLog = false;
    game::GameSettings::configure(settings);
    eng::Engine engine(settings);
    eng::installEngineSystems(engine);
    Monkey monkey(engine, seed);

    const auto entries = engine.sceneList().entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        SCOPED_TRACE("from scene " + entry.name);
        ASSERT_TRUE(engine.loadSceneNow(entry.name));
        for (unsigned f = 0; f < framesPerScene; ++f) {
            ASSERT_NO_THROW(monkey.step()) << "frame " << f;
        }
        engine.setTimeScale(1.0f);
    }
}

} // namespace
