/*
 * Runs the level selection screens and their neighbours on scene files and checks what they leave
 * behind: stored keys, visible panels, click sounds and the next scene. Tests that depend on the
 * unlocked count write it before opening, because the screen sets its locks as it opens. A scene
 * change needs frames to happen, so the new name is checked after running some. Where a load must
 * be watched or a scene has to lack something, small scenes are written to a temporary folder and
 * a new engine is pointed at it.
 */
#include "MenuFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/GameConstants.h"
#include "game/menus/LevelManagerScript.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/runlevels/SavedKeys.h"

#include <optional>
#include <string>
#include <vector>

namespace menus_test {
namespace {

class LevelSelectionTest : public MenuTest {
protected:
    // Numbers of the levels whose lock shows.
    std::vector<int> lockedLevels() const
    {
        std::vector<int> locked;
        for (int level = 1; level <= 15; ++level) {
            if (active("/Canvas/Locks/Lock" + std::to_string(level))) {
                locked.push_back(level);
            }
        }
        return locked;
    }
    static std::vector<int> levelsFrom(int first)
    {
        // A first of 16 gives an empty list, the state with all 15 levels open.
        std::vector<int> levels;
        for (int level = first; level <= 15; ++level) {
            levels.push_back(level);
        }
        return levels;
    }
};

TEST_F(LevelSelectionTest, LocksFollowTheUnlockedLevels)
{
    struct Case {
        std::optional<int> totalLevels;
        int shown;   // "TotalLevels = " and "CurrentLevel"
        int firstLocked;
    };
    // A missing count is taken as 1, while a stored 0 stays 0 and locks even level 1. A count of
    // 20 opens all 15 levels, yet is written to CurrentLevel uncut.
    for (const Case& c : {Case{std::nullopt, 1, 2}, Case{3, 3, 4}, Case{20, 20, 16}, Case{0, 0, 1}}) {
        makeEngine(gameScenes());
        if (c.totalLevels) {
            game::keys::totalLevels.write(store(), *c.totalLevels);
        }
        open("LevelSelection");
        const std::string line = "TotalLevels = " + std::to_string(c.shown);
        EXPECT_TRUE(logHas(line)) << line;
        EXPECT_EQ(game::keys::CurrentLevel.read(store()), c.shown);
        EXPECT_EQ(lockedLevels(), levelsFrom(c.firstLocked)) << "totalLevels " << c.shown;
        const auto& screen = component<game::LevelSelectionScript>("/LevelSelectionManager");
        ASSERT_EQ(screen.locks.size(), 15u);
        // The list starts at 0 and the levels at 1, so entry 4 belongs to level 5.
        EXPECT_EQ(screen.locks[4].get(), &object("/Canvas/Locks/Lock5"));
        EXPECT_EQ(engine->timeScale(), 1.0f);
    }
}

TEST_F(LevelSelectionTest, BackLeavesTheHighestUnlockedLevelCurrent)
{
    game::keys::totalLevels.write(store(), 6);
    // Opening the screen overwrites this 2 with the unlocked count of 6, and going back does not
    // restore it.
    game::keys::CurrentLevel.write(store(), 2);
    open("LevelSelection");
    click("/Canvas/BackButton");
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    EXPECT_EQ(clicks(), 0) << "back plays no click";
    EXPECT_TRUE(runUntilScene("MainMenu"));
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 6);
}

TEST_F(LevelSelectionTest, ALockCatchesTheTapOnItsLevel)
{
    game::keys::totalLevels.write(store(), 1);
    open("LevelSelection");
    // Sends the press to a screen position instead of to the button, so whatever lies on top at
    // that point, such as a lock, takes it.
    auto tap = [&](const std::string& path) {
        const eng::Vec2 at = component<eng::RectTransform>(path).screenRect().center();
        auto& ui = engine->system<eng::UiSystem>();
        ui.pointerDown(at);
        ui.pointerUp(at);
    };
    tap("/Canvas/LevelButtons/Level2Button");
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 1);
    EXPECT_FALSE(active("/Canvas/LoadingPanel")) << "a locked level does not start";

    tap("/Canvas/LevelButtons/Level1Button");
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    // One click for both taps together: the one on the lock made no sound.
    EXPECT_EQ(clicks(), 1);
}

// The game's level selection screen leading to stand-in levels; Level5 is large, so that its load
// takes frames.
class LevelLoadingTest : public LevelSelectionTest {
protected:
    LevelLoadingTest()
    {
        std::string level = R"({"name": "Level5", "objects": [)";
        // 400 objects spread the load over several frames; with a small scene the bar might never
        // be seen between its ends.
        for (int k = 0; k < 400; ++k) {
            // The comma goes in front of all but the first crate, as JSON allows none after the
            // last.
            level += std::string(k ? "," : "") + R"({"name": "Crate)" + std::to_string(k) + R"(", "position": [0, 0, )" +
                     std::to_string(k) + "]}";
        }
        level += "]}";
        scenes.write("Level5.json", level);
        scenes.write("Level1.json", R"({"name": "Level1", "objects": [{"name": "Start"}]})");
        scenes.write("Level12.json", R"({"name": "Level12", "objects": [{"name": "Start"}]})");
        // The menu screens are listed with the path of the game's scene folder, the levels with
        // plain names beside the list. The templates are copied next to it before the engine is
        // pointed at the folder.
        const std::string real = gameScenes().string();
        scenes.write("list.json", R"({"scenes": [{"name": "Splash", "file": ")" + real + R"(/Splash.json"},
            {"name": "MainMenu", "file": ")" + real + R"(/MainMenu.json"},
            {"name": "LevelSelection", "file": ")" + real + R"(/LevelSelection.json"},
            {"name": "Level1", "file": "Level1.json"}, {"name": "Level5", "file": "Level5.json"},
            {"name": "Level12", "file": "Level12.json"}]})");
        std::filesystem::copy(gameScenes() / "templates", scenes.path() / "templates");
        makeEngine(scenes.path());
    }
    TempDir scenes;
};

TEST_F(LevelLoadingTest, LevelButtonLoadsItsLevelWithTheProgressShown)
{
    game::keys::totalLevels.write(store(), 5);
    open("LevelSelection");
    const auto& slider = component<eng::Slider>("/Canvas/LoadingPanel/Slider");
    ASSERT_EQ(slider.minValue, 0.0f);
    ASSERT_EQ(slider.maxValue, 100.0f);
    click("/Canvas/LevelButtons/Level5Button");
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 5);
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));

    std::vector<float> shown;
    // The slider belongs to the selection scene, so the scene name is checked before each read;
    // after the switch the reference must not be used. The limit of 100 ends the loop if the load
    // never finishes.
    while (engine->sceneName() == "LevelSelection" && shown.size() < 100) {
        shown.push_back(slider.value);
        frames(1);
    }
    EXPECT_EQ(engine->sceneName(), "Level5");
    // A start, a middle and an end of the bar need at least three samples.
    ASSERT_GE(shown.size(), 3u);
    bool between = false;
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_GE(shown[k], 0.0f);
        EXPECT_LE(shown[k], 100.0f);
        if (k > 0) {
            EXPECT_GE(shown[k], shown[k - 1]) << "the bar never goes back";
        }
        between = between || (shown[k] > 0.0f && shown[k] < 100.0f);
    }
    EXPECT_TRUE(between) << "the bar shows the load in progress";
    // No routine may be left over from the screen that has gone.
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(LevelLoadingTest, LevelButtonsNameTheLevelScene)
{
    struct Case {
        int button;
        int level;
    };
    for (const Case& c : {Case{0, 1}, Case{11, 12}}) {
        makeEngine(scenes.path());
        // With 15 unlocked, CurrentLevel starts as 15, so both 1 and 12 prove that the button
        // stored its own number. The same number ends the scene name, without padding: Level1,
        // Level12.
        game::keys::totalLevels.write(store(), 15);
        open("LevelSelection");
        click("/Canvas/LevelButtons/Level" + std::to_string(c.level) + "Button");
        EXPECT_EQ(game::keys::CurrentLevel.read(store()), c.level);
        EXPECT_EQ(component<game::LevelSelectionScript>("/LevelSelectionManager").currentlevel, c.level);
        EXPECT_EQ(clicks(), 1);
        EXPECT_TRUE(active("/Canvas/LoadingPanel"));
        EXPECT_TRUE(runUntilScene("Level" + std::to_string(c.level))) << lastLogLine();
    }
}

TEST_F(LevelSelectionTest, ScrollScreenGoesOnToEnvironmentSelection)
{
    open("LevelSelectionScroll");
    // This screen's loading picture is an Image component switched on, not an object made active
    // as in LevelSelection.
    ASSERT_FALSE(component<eng::Image>("/Canvas/Loading").enabled());
    click("/Canvas/LevelButtons/Level9Button");
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 9);
    EXPECT_TRUE(component<eng::Image>("/Canvas/Loading").enabled());
    EXPECT_EQ(clicks(), 1);
    frames(1);
    EXPECT_EQ(engine->sceneName(), "Environment Selection");
}

TEST_F(LevelSelectionTest, ModeButtonsStoreTheModeThenOpenLevelSelection)
{
    struct Case {
        const char* button;
        int mode;
    };
    for (const Case& c : {Case{"FreeModeButton", 1}, Case{"TimeTrialButton", 2}, Case{"ArcadeButton", 3}}) {
        makeEngine(gameScenes());
        open("ModeSelection");
        click(std::string("/Canvas/") + c.button);
        EXPECT_EQ(game::keys::SelectedMode.read(store()), c.mode) << c.button;
        EXPECT_EQ(clicks(), 1);
        frames(1);
        EXPECT_EQ(engine->sceneName(), "LevelSelection") << c.button;
    }
}

TEST_F(LevelSelectionTest, SideScreensGoBackToTheMainMenu)
{
    for (const char* scene : {"ModeSelection", "LevelSelectionScroll", "Environment Selection"}) {
        makeEngine(gameScenes());
        open(scene);
        click("/Canvas/BackButton");
        // Environment Selection goes back without a click sound; the other two play one.
        EXPECT_EQ(clicks(), std::string(scene) == "Environment Selection" ? 0 : 1) << scene;
        frames(1);
        EXPECT_EQ(engine->sceneName(), "MainMenu") << scene;
    }
}

TEST_F(LevelSelectionTest, EnvironmentButtonsPickTheEnvironmentSilently)
{
    open("Environment Selection");
    click("/Canvas/SnowButton");
    EXPECT_EQ(game::GameConstants::enviormentNo, 3);
    const eng::StaticInfo* shared = eng::TypeRegistry::get().find("GameConstants")->staticValue("enviormentNo");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->get(), eng::Value(3));
    EXPECT_EQ(clicks(), 0);
    frames(1);
    EXPECT_EQ(engine->sceneName(), "BusSelection");
    // A static outlives the engine, so the 3 would reach later tests; reset brings back 1.
    shared->reset();
    EXPECT_EQ(game::GameConstants::enviormentNo, 1);
}

TEST_F(LevelSelectionTest, LevelManagerFindsTheLevelList)
{
    TempDir scenes;
    scenes.write("list.json", R"({"scenes": [{"name": "Levels", "file": "Levels.json"}]})");
    scenes.write("Levels.json", R"({"name": "Levels", "objects": [
        {"name": "Manager", "components": [{"type": "LevelManagerScript"}]},
        {"name": "Levels", "children": [{"name": "One"}, {"name": "Two"}]}]})");
    makeEngine(scenes.path());
    open("Levels");
    // No reference is set in the scene, so the script has found the object itself.
    EXPECT_EQ(component<game::LevelManagerScript>("/Manager").LevelParent.get(), &object("/Levels"));
}

TEST_F(LevelSelectionTest, WithoutLocksTheScreenStopsAfterWritingTheCurrentLevel)
{
    TempDir scenes;
    scenes.write("list.json", R"({"scenes": [{"name": "Bare", "file": "Bare.json"}]})");
    scenes.write("Bare.json", R"({"name": "Bare", "objects": [
        {"name": "Manager", "components": [{"type": "LevelSelectionScript"}]}]})");
    makeEngine(scenes.path());
    game::keys::totalLevels.write(store(), 4);
    open("Bare");
    // CurrentLevel is written before the locks are looked up, so the 4 stays stored although the
    // script then stops.
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 4);
    EXPECT_TRUE(logHas("MissingReference")) << lastLogLine();
    EXPECT_TRUE(logHas("'Locks'")) << lastLogLine();
}

} // namespace
} // namespace menus_test
