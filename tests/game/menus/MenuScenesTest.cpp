/*
 * Loads the game's own scene files through the engine and checks what they hold: the order of the
 * list, button bindings, hidden panels, level numbers, shop models and prices. No button is
 * pressed and no frame is run; a test loads a scene and reads its objects straight away. Object
 * pointers belong to the loaded scene, so they are used before the next load. The last test reads
 * the files as plain text instead, gathers the clip names in them and compares each with the audio
 * system.
 */
#include "MenuFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshRenderer.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "game/menus/GameSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSound.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace menus_test {
namespace {

// Drives the load-and-bindings test below; a menu scene left out of this array gets none of those
// checks. "Splash" is matched there by its exact name.
const char* const kMenuScenes[] = {"Splash", "MainMenu", "BusSelection", "LevelSelection", "Environment Selection",
                                   "ModeSelection", "LevelSelectionScroll"};

class MenuScenesTest : public MenuTest {
protected:
    // Gathers the objects into a vector first so that callers can use ASSERT macros in a plain
    // loop. Those macros return without a value, which a visitor that returns bool would not
    // compile with.
    std::vector<eng::Object*> allObjects() const
    {
        std::vector<eng::Object*> all;
        engine->scene().visit([&](eng::Object& o) {
            all.push_back(&o);
            return true;
        });
        return all;
    }
};

TEST_F(MenuScenesTest, SceneListKeepsTheOrderTheFlowReliesOn)
{
    // Position matters as well as presence, because code loads scenes by build index: 0 must be
    // Splash and 1 must be MainMenu. The whole vectors are compared, so a scene added at the end
    // fails the test too.
    const std::vector<std::string> expected = {"Splash", "MainMenu", "BusSelection", "LevelSelection", "Environment Selection",
                                               "ModeSelection", "LevelSelectionScroll", "Level1", "Level2", "Level3",
                                               "Level4", "Level5", "Level6", "Level7", "Level8", "Level9",
                                               "Level10", "Level11", "Level12", "Level13", "Level14", "Level15",
                                               "Playground", "VehicleTest"};
    std::vector<std::string> names;
    for (const eng::SceneEntry& e : engine->sceneList().entries()) {
        names.push_back(e.name);
    }
    EXPECT_EQ(names, expected);
}

TEST_F(MenuScenesTest, EveryMenuSceneLoadsCleanAndEveryButtonReachesAnOperation)
{
    for (const char* scene : kMenuScenes) {
        SCOPED_TRACE(scene);
        // The log is emptied before each load, so the check for an empty log sees just the lines
        // this scene caused.
        engine->log().clear();
        ASSERT_TRUE(engine->loadSceneNow(scene)) << lastLogLine();
        EXPECT_TRUE(engine->log().lines().empty()) << lastLogLine();

        int canvases = 0;
        int buttons = 0;
        for (eng::Object* o : allObjects()) {
            if (auto* canvas = o->getComponent<eng::Canvas>()) {
                ++canvases;
                EXPECT_EQ(canvas->referenceResolution, eng::Vec2(1280.0f, 720.0f));
            }
            if (auto* button = o->getComponent<eng::Button>()) {
                ++buttons;
                EXPECT_FALSE(button->onClick.empty()) << o->path() << " is bound to nothing";
                for (const eng::PersistentCall& call : button->onClick) {
                    // Follows a binding the way a press has to: object, then component by name,
                    // then operation by name. Each step is asserted before the next one
                    // dereferences its result, and describe() names the broken binding.
                    eng::Object* target = call.target.get();
                    ASSERT_NE(target, nullptr) << call.describe();
                    eng::Component* c = target->getComponent(call.component);
                    ASSERT_NE(c, nullptr) << call.describe();
                    const eng::OperationInfo* op = c->type().operation(call.method);
                    ASSERT_NE(op, nullptr) << call.describe();
                    // Compares two bools, so it fails both ways: an int operation bound without an
                    // int, and an operation of another kind that was given one.
                    EXPECT_EQ(op->arg == eng::ArgKind::Int, std::holds_alternative<int>(call.argument)) << call.describe();
                }
            }
        }
        EXPECT_EQ(canvases, 1);
        // Splash must have its one canvas but is excused from the button and click sound checks
        // that follow.
        if (std::string(scene) == "Splash") {
            continue;
        }
        EXPECT_GT(buttons, 0);
        eng::Object* click = engine->find("buttonclick");
        ASSERT_NE(click, nullptr);
        auto* source = click->getComponent<eng::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->clip.name, "buttonclick");
        // A click that played by itself on loading would be heard without a press and would upset
        // the tests that count plays from zero.
        EXPECT_FALSE(source->playOnAwake);
    }
}

TEST_F(MenuScenesTest, PanelsAndDialogsStartHidden)
{
    struct Case {
        const char* scene;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"MainMenu", {"/Canvas/LoadingPanel", "/Canvas/RateUsDialog", "/Canvas/ExitDialog"}},
        {"BusSelection", {"/Canvas/LoadingPanel", "/Canvas/BuyDialog", "/Canvas/NotEnoughCashDialog"}},
        {"LevelSelection", {"/Canvas/LoadingPanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(engine->loadSceneNow(c.scene));
        for (const std::string& path : c.hidden) {
            EXPECT_FALSE(active(path)) << path;
        }
        // The panel was just found hidden, so this also relies on path lookup reaching objects
        // below an inactive parent.
        const auto& slider = component<eng::Slider>("/Canvas/LoadingPanel/Slider");
        EXPECT_EQ(slider.minValue, 0.0f);
        EXPECT_EQ(slider.maxValue, 100.0f);
    }
}

TEST_F(MenuScenesTest, LevelScreensOfferFifteenLevelsInOrder)
{
    for (const char* scene : {"LevelSelection", "LevelSelectionScroll"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(engine->loadSceneNow(scene));
        for (int k = 0; k < 15; ++k) {
            // Button names count from 1 and their arguments from 0: k = 0 is Level1Button passing
            // 0, and k = 14 is Level15Button passing 14.
            const auto& button = component<eng::Button>("/Canvas/LevelButtons/Level" + std::to_string(k + 1) + "Button");
            // Asserted, not expected, because front() on an empty list is undefined.
            ASSERT_EQ(button.onClick.size(), 1u);
            EXPECT_EQ(button.onClick.front().method, "LevelButtonClicked");
            EXPECT_EQ(button.onClick.front().argument, eng::Value(k));
        }
    }
}

TEST_F(MenuScenesTest, ShopShowsFourDifferentCatsInFrontOfTheMainCamera)
{
    ASSERT_TRUE(engine->loadSceneNow("BusSelection"));
    eng::Object* cameraObject = engine->findWithTag("MainCamera");
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_NE(cameraObject->getComponent<eng::Camera>(), nullptr);

    // A set drops duplicates, so four entries at the end mean four different colours. The keys
    // carry six decimals; colours closer than that would count as the same.
    std::set<std::string> coats;
    for (const char* model : {"/Characters/Bus5", "/Characters/Bus6", "/Characters/Bus7", "/Characters/Bus8"}) {
        eng::Object& cat = object(model);
        const auto* body = cat.findChild("Body")->getComponent<eng::MeshRenderer>();
        ASSERT_NE(body, nullptr) << model;
        coats.insert(std::to_string(body->color.x) + "," + std::to_string(body->color.y) + "," + std::to_string(body->color.z));
        // Brings the model's world position into the camera's own space, where z is the distance
        // ahead. A model behind the camera would give a negative z.
        const eng::Vec3 seen = cameraObject->inverseTransformPoint(cat.position());
        EXPECT_GT(seen.z, 2.0f) << model << " stands in front of the camera";
    }
    EXPECT_EQ(coats.size(), 4u);
}

TEST_F(MenuScenesTest, ShopPricesAgreeWithTheSettingsFile)
{
    ASSERT_TRUE(engine->loadSceneNow("BusSelection"));
    const auto& shop = component<game::BusSelectionScriptNew>("/ShopManager");
    const game::GameSettings settings = game::GameSettings::read(game::GameSettings::fileFor(*engine), engine->log());
    // The prices live in two places, the shop component in the scene and the settings file.
    // Checking against fixed numbers and then against the file makes a change to just one of them
    // fail.
    EXPECT_EQ(shop.busPrices, (std::vector<int>{1000, 3000, 5000}));
    EXPECT_EQ(shop.busPrices, settings.busPrices);
}

// Every clip a scene names, in the menus, the run levels and the templates, has a sound of the
// game's own and a length in the clip list that matches it.
TEST_F(MenuScenesTest, EveryClipTheScenesPlayHasItsOwnSoundAndLength)
{
    // Matches a key that is "clip" or letters ending in "Clip", followed by a string value that is
    // not empty. Group 2 is the value: from "winClip": "Cheer" it takes Cheer.
    const std::regex clip(R"re("(clip|[A-Za-z]+Clip)"\s*:\s*"([^"]+)")re");
    std::set<std::string> names;
    // directory_iterator does not go into subfolders, so the templates folder is listed by itself.
    for (const auto& dir : {gameScenes(), gameScenes() / "templates"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // Names found in clips.json alone do not count as played by a scene, so that file is
            // left out.
            if (entry.path().extension() != ".json" || entry.path().filename() == "clips.json") {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The regex iterator keeps positions inside this string, so it has to be a named
            // variable that outlives the loop; iterating over text.str() directly would leave them
            // dangling.
            const std::string s = text.str();
            for (auto it = std::sregex_iterator(s.begin(), s.end(), clip); it != std::sregex_iterator(); ++it) {
                names.insert((*it)[2].str());
            }
        }
    }
    // Guards the loop below, which would pass without checking anything if the pattern or the
    // folders yielded no names.
    EXPECT_TRUE(names.count("runmusic") && names.count("menumusic") && names.count("buttonclick")) << names.size();
    auto& sound = engine->system<eng::AudioSystem>();
    for (const std::string& name : names) {
        const auto made = eng::ClipSound::named(name);
        EXPECT_TRUE(made->known()) << name;
        // The length the audio system reports and the length of the sound itself may differ by a
        // hundredth at most.
        EXPECT_NEAR(sound.clipLength(name), made->seconds(), 0.01) << name;
    }
}

} // namespace
} // namespace menus_test
