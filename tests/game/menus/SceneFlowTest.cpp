/*
 * Follows the game across scene changes and through the services the menus share: the timed
 * splash, the click sound and the settings file. Time moves when a test runs frames, so delays are
 * counted in chosen steps. Settings are read straight from a path, with the engine's log taking
 * the errors.
 */
#include "MenuFixture.h"

#include "game/menus/ButtonClick.h"
#include "game/menus/GameSettings.h"
#include "game/runlevels/SavedKeys.h"

#include <string>

namespace menus_test {
namespace {

class SceneFlowTest : public MenuTest {};

TEST_F(SceneFlowTest, SplashKeepsTheScreenAwakeAndOpensTheMainMenuAfterThreeAndAHalfSeconds)
{
    ASSERT_EQ(engine->sceneList().at(0)->name, "Splash");
    ASSERT_TRUE(engine->loadSceneNow(0));
    frames(1, 0.1f);
    EXPECT_EQ(engine->application().sleepTimeout, -1);
    // Steps of 0.1 do not add up exactly, so the limit sits half a step under 3.5. The last round
    // starts near 3.4 and ends near 3.5, where Splash must still be showing.
    while (engine->clock().time < 3.45) {
        frames(1, 0.1f);
        ASSERT_EQ(engine->sceneName(), "Splash") << "at " << engine->clock().time << " s";
    }
    frames(1, 0.1f);
    EXPECT_TRUE(runUntilScene("MainMenu"));
    EXPECT_EQ(engine->buildIndex(), 1);
}

TEST_F(SceneFlowTest, AMissingClickObjectIsLoggedAndThePressGoesOn)
{
    game::keys::ShowRateDialog.write(store(), 3);
    open("MainMenu");
    engine->destroy(object("/buttonclick"));
    frames(1);
    click("/Canvas/RateUsDialog/LaterButton");
    EXPECT_TRUE(logHas("buttonclick")) << lastLogLine();
    EXPECT_FALSE(active("/Canvas/RateUsDialog"));
    EXPECT_TRUE(active("/Canvas/MainMenuButtons"));
}

TEST_F(SceneFlowTest, EachPressPlaysTheClickFromTheStart)
{
    open("MainMenu");
    auto& source = component<eng::AudioSource>("/buttonclick");
    EXPECT_FALSE(source.isPlaying()) << "the click waits for a press";
    game::playButtonClick(*engine);
    frames(2);
    // Two frames move the playback on from zero, so a smaller time after the second press shows a
    // restart.
    const float into = source.time();
    game::playButtonClick(*engine);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_LT(source.time(), into);
    EXPECT_EQ(source.playCount(), 2);
}

TEST_F(SceneFlowTest, SettingsFileSitsBesideTheScenesFolder)
{
    EXPECT_EQ(game::GameSettings::fileFor(*engine), std::filesystem::path(GAME_SOURCE_DIR) / "game" / "settings.json");
    const game::GameSettings settings = game::GameSettings::read(game::GameSettings::fileFor(*engine), engine->log());
    EXPECT_EQ(settings.packageIdentifier, engine->application().packageIdentifier);
}

TEST_F(SceneFlowTest, AnUnreadableSettingsFileGivesEmptySettingsAndOneError)
{
    TempDir dir;
    // Valid JSON with a number where text is expected, so this covers a wrong type while the other
    // path covers an absent file.
    dir.write("bad.json", R"({"developerPage": 3})");
    for (const std::filesystem::path& file : {dir.path() / "missing.json", dir.path() / "bad.json"}) {
        engine->log().clear();
        const game::GameSettings settings = game::GameSettings::read(file, engine->log());
        EXPECT_TRUE(settings.developerPage.empty());
        EXPECT_TRUE(settings.busPrices.empty());
        ASSERT_EQ(engine->log().lines().size(), 1u);
        EXPECT_NE(engine->log().lines().front().find(file.filename().string()), std::string::npos);
    }
}

} // namespace
} // namespace menus_test
