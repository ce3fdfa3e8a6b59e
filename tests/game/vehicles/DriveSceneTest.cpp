/*
 * Loads scene files into a windowless engine and checks that what the scenes refer to exists and
 * works. The fixture registers the component types once and gives each test a fresh engine with
 * its own data folder; the tests then load a scene, step frames by hand and inspect objects,
 * components and the log. They cover the bindings of Level6's controls, steering with several
 * fingers at once, and the reading of key names from scene files.
 */
#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/GameTypes.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleStandardInput.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using testing_support::TempDir;

// An engine on the game's scenes (or a folder of test scenes beside them), stepped frame by frame.
class DriveSceneTest : public ::testing::Test {
protected:
    DriveSceneTest()
    {
        // A function-local static is initialised once per process, so the types are registered a
        // single time although the constructor runs for every test.
        static const bool registered = [] {
            eng::registerEngineTypes();
            game::registerGameTypes();
            return true;
        }();
        (void)registered;
        eng::EngineSettings s = eng::defaultEngineSettings();
        s.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
        // A new temporary folder per test, so nothing saved by one test reaches another.
        s.dataDir = data.path();
        s.echoLog = false;
        s.threadedLoads = false;
        engine = std::make_unique<eng::Engine>(s);
        eng::installEngineSystems(*engine);
    }

    // An empty log gives an empty string, because back() on an empty container is undefined.
    std::string lastLog() const { return engine->log().lines().empty() ? "" : engine->log().lines().back(); }

    // Declared ahead of the engine: members are destroyed in reverse order, so the engine is gone
    // before its data folder is removed.
    TempDir data;
    std::unique_ptr<eng::Engine> engine;
};

// Every call a scene binds must reach a component and an operation that are there.
void expectReaches(const eng::PersistentCall& call)
{
    // A failed ASSERT returns from this helper only. The calling test goes on, so one run reports
    // every broken binding and not just the first.
    eng::Object* target = call.target.get();
    ASSERT_NE(target, nullptr) << call.describe();
    eng::Component* c = target->getComponent(call.component);
    ASSERT_NE(c, nullptr) << call.describe();
    EXPECT_NE(c->type().operation(call.method), nullptr) << call.describe();
}

TEST_F(DriveSceneTest, Level6LoadsCleanAndEveryControlReachesAnOperation)
{
    ASSERT_TRUE(engine->loadSceneNow("Level6")) << lastLog();
    // A few frames are run so that messages logged by the first updates, and not only by the load,
    // also fail the check for an empty log.
    for (int i = 0; i < 3; ++i) {
        engine->frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(engine->log().lines().empty()) << lastLog();

    int buttons = 0;
    int relays = 0;
    engine->scene().visit([&](eng::Object& o) {
        if (const auto* button = o.getComponent<eng::Button>()) {
            // The two sides must agree: NoButton has to have an empty list, and a button with any
            // other name has to have at least one call.
            ++buttons;
            // The revive dialog's No gets its listener from the HUD at run time.
            EXPECT_EQ(button->onClick.empty(), o.name() == "NoButton") << o.path();
            for (const eng::PersistentCall& call : button->onClick) {
                expectReaches(call);
            }
        }
        if (const auto* relay = o.getComponent<eng::EventTrigger>()) {
            // Triggers without entries are left out, so the exact count below covers only those
            // that do something.
            if (!relay->entries.empty()) {
                ++relays;
            }
            for (const eng::EventTrigger::Entry& entry : relay->entries) {
                expectReaches(entry.call);
            }
        }
        return true;
    });
    EXPECT_GT(buttons, 15);
    EXPECT_EQ(relays, 3);  // race, brake, nitro

    // One object both named and tagged "Cars", holding one car per character.
    eng::Object* cars = engine->findWithTag("Cars");
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars, engine->find("Cars"));
    ASSERT_EQ(cars->childCount(), 4u);
    for (eng::Object* car : cars->children()) {
        EXPECT_NE(car->getComponent<eng::VehicleController>(), nullptr) << car->path();
        EXPECT_EQ(car->findChild("Chassis")->tag(), "sitcar");
        EXPECT_EQ(car->findChild("Cabin")->tag(), "Player");
        EXPECT_NE(car->findChild("body")->findChild("BackLightFlare"), nullptr);
    }
    for (const char* name : {"GPSound", "LevelFailsound", "LevelCompleteSound", "LevelEnd", "buttonclick", "nitrobutton",
                             "DriftButtonoff", "timebar", "Meter"}) {
        EXPECT_NE(engine->find(name), nullptr) << name;
    }
}

// Two thumbs on the steering buttons: the one still down keeps steering when the other lifts, and
// a second finger on a button does not let it go when the first lifts.
TEST_F(DriveSceneTest, SteeringButtonsFollowTheFingersStillDown)
{
    ASSERT_TRUE(engine->loadSceneNow("Level6")) << lastLog();
    engine->frame(1.0f / 60.0f);
    auto& ui = engine->system<eng::UiSystem>();
    // Middle of the element's rectangle on screen, the point at which the simulated fingers press.
    auto centre = [&](const std::string& path) {
        eng::Object* o = engine->scene().findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o->getComponent<eng::RectTransform>()->screenRect().center();
    };
    // Press and lift arrive before the same frame; finger 0 is kept for taps, apart from fingers 1
    // to 3 used for steering.
    auto tap = [&](const std::string& path) {
        ui.pointerDown(centre(path), 0);
        ui.pointerUp(centre(path), 0);
        engine->frame(1.0f / 60.0f);
    };
    // Accepts the objective first, as a player has to before driving.
    tap("/DriveHud/ObjectiveDialog/Card/OkButton");
    const eng::Vec2 left = centre("/DriveHud/Hud/Controls/LeftButton");
    const eng::Vec2 right = centre("/DriveHud/Hud/Controls/RightButton");
    const auto* input = engine->scene().findFirst<game::VehicleStandardInput>();
    ASSERT_NE(input, nullptr);

    // One step of the sequence: the finger event to send and the steering value expected after the
    // next frame.
    struct Touch {
        bool down;
        eng::Vec2 at;
        int finger;
        float steer;
    };
    // Traced: left gives -1, right pressed over it gives 1, and lifting right falls back to the
    // held left, -1. Right again gives 1 and stays so when left lifts. Finger 3 then joins finger
    // 2 on the right button, so lifting finger 2 keeps 1, and only lifting finger 3 gives 0.
    const Touch touches[] = {
        {true, left, 1, -1.0f},  {true, right, 2, 1.0f},  {false, right, 2, -1.0f}, {true, right, 2, 1.0f},
        {false, left, 1, 1.0f},  {true, right, 3, 1.0f},  {false, right, 2, 1.0f},  {false, right, 3, 0.0f},
    };
    for (const Touch& t : touches) {
        // Each event gets its own frame, so every intermediate value is seen and not just the
        // final one.
        t.down ? ui.pointerDown(t.at, t.finger) : ui.pointerUp(t.at, t.finger);
        engine->frame(1.0f / 60.0f);
        EXPECT_EQ(input->MySteerInput, t.steer) << (t.down ? "down" : "up") << " of finger " << t.finger;
    }
}

TEST_F(DriveSceneTest, KeyFieldsReadKeyNamesAndRefuseOthers)
{
    TempDir scenes;
    const auto write = [&](const std::string& file, const std::string& key) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path goes to the loader.
        std::ofstream(scenes.path() / file) << R"({"name": "Keys", "objects": [{"name": "Input", "components": [
            {"type": "VehicleManager", "previousVehicleKey": ")" << key << R"("}]}]})";
        return scenes.path() / file;
    };
    ASSERT_TRUE(engine->loadSceneFileNow(write("good.json", "F3"))) << lastLog();
    const auto* roster = engine->find("Input")->getComponent<game::VehicleManager>();
    EXPECT_EQ(roster->previousVehicleKey, eng::Key::F3);
    // The file names only previousVehicleKey; the other two keys keep their defaults.
    EXPECT_EQ(roster->nextVehicleKey, eng::Key::PageDown);
    EXPECT_EQ(roster->alternateNextVehicleKey, eng::Key::Tab);

    // "Enter" is not an accepted key name, so the whole load is refused, not just the field.
    EXPECT_FALSE(engine->loadSceneFileNow(write("bad.json", "Enter")));
    bool named = false;
    // One single line must give the file, the path of the field within the JSON, and PageUp. The
    // file itself doesn't contain PageUp, so that word has to come from the loader's message. All
    // lines are searched, as the message need not be the last.
    for (const std::string& line : engine->log().lines()) {
        named = named || (line.find("bad.json") != std::string::npos &&
                          line.find("/objects/0/components/0/previousVehicleKey") != std::string::npos &&
                          line.find("PageUp") != std::string::npos);
    }
    EXPECT_TRUE(named) << lastLog();
    EXPECT_EQ(engine->sceneName(), "Keys");
}

} // namespace
