/*
 * Opens the main menu, often several times in a row, and checks which panels show, what the
 * buttons store, which pages they open and how many click sounds they make. Each opening is
 * counted in a stored number that decides when the rating dialog comes up, so tests about that
 * dialog set or follow this number. Closing a dialog must bring the main buttons back. The sound
 * switch reaches past the menu: other scenes take it from the store as they go live.
 */
#include "MenuFixture.h"

#include "game/menus/GameSettings.h"
#include "game/menus/MainMenuScriptNew.h"
#include "game/menus/SoundSettings.h"
#include "game/GameTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Text.h"
#include "game/runlevels/SavedKeys.h"

#include <vector>

namespace menus_test {
namespace {

constexpr const char* kButtons = "/Canvas/MainMenuButtons";
constexpr const char* kRateDialog = "/Canvas/RateUsDialog";
constexpr const char* kExitDialog = "/Canvas/ExitDialog";

class MainMenuTest : public MenuTest {};

TEST_F(MainMenuTest, RateDialogShowsOnEveryThirdOpeningUntilRated)
{
    std::vector<int> shownAt;
    for (int opening = 1; opening <= 9; ++opening) {
        open("MainMenu");
        if (active(kRateDialog)) {
            shownAt.push_back(opening);
            EXPECT_FALSE(active(kButtons)) << "opening " << opening;
        } else {
            EXPECT_TRUE(active(kButtons)) << "opening " << opening;
        }
        EXPECT_FALSE(active(kExitDialog));
        if (opening == 3) {
            // The number is raised after it has been looked at: opening 3 sees 3, a multiple of 3,
            // and leaves 4.
            EXPECT_EQ(game::keys::ShowRateDialog.read(store()), 4);
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6, 9}));

    click("/Canvas/RateUsDialog/RateButton");
    // 12 and 15 lie in this range and would show the dialog had the rating not been stored. The
    // number still goes up, to 17 after 16 openings.
    for (int opening = 10; opening <= 16; ++opening) {
        open("MainMenu");
        EXPECT_FALSE(active(kRateDialog)) << "opening " << opening;
    }
    EXPECT_EQ(game::keys::ShowRateDialog.read(store()), 17);
}

TEST_F(MainMenuTest, LaterClosesTheRateDialogWithoutRating)
{
    game::keys::ShowRateDialog.write(store(), 3);
    open("MainMenu");
    ASSERT_TRUE(active(kRateDialog));
    click("/Canvas/RateUsDialog/LaterButton");
    EXPECT_FALSE(active(kRateDialog));
    EXPECT_TRUE(active(kButtons));
    EXPECT_EQ(clicks(), 1);
    // Later must leave the key absent, not merely 0.
    EXPECT_FALSE(game::keys::AlreadyRated.present(store()));
    // These openings see 4, 5 and 6, and the last is the next multiple of 3.
    for (int opening = 0; opening < 3; ++opening) {
        open("MainMenu");
    }
    EXPECT_TRUE(active(kRateDialog)) << "three openings later it asks again";
}

TEST_F(MainMenuTest, RateButtonOpensTheStorePageOfThisApp)
{
    game::keys::ShowRateDialog.write(store(), 6);
    open("MainMenu");
    click("/Canvas/RateUsDialog/RateButton");
    EXPECT_EQ(engine->application().lastUrl, "market://details?id=com.stripestudio.striperush");
    EXPECT_EQ(game::keys::AlreadyRated.read(store()), 1);
    EXPECT_FALSE(active(kRateDialog));
    EXPECT_TRUE(active(kButtons));
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MainMenuTest, MakerPagesComeFromTheSettingsFile)
{
    open("MainMenu");
    // The expected pages are read from the settings file, so changing one there needs no new value
    // here. The checks below only fix how each must begin, as rfind from 0 matches at the start
    // alone.
    const game::GameSettings settings = game::GameSettings::read(game::GameSettings::fileFor(*engine), engine->log());
    ASSERT_EQ(settings.developerPage.rfind("https://play.google.com/store/apps/developer?id=", 0), 0u) << settings.developerPage;
    ASSERT_EQ(settings.socialPage.rfind("https://", 0), 0u) << settings.socialPage;

    click("/Canvas/MainMenuButtons/MoreAppsButton");
    EXPECT_EQ(engine->application().lastUrl, settings.developerPage);
    click("/Canvas/MainMenuButtons/FacebookButton");
    EXPECT_EQ(engine->application().lastUrl, settings.socialPage);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(MainMenuTest, QuitButtonClicksTwiceAndAsksFirst)
{
    open("MainMenu");
    click("/Canvas/MainMenuButtons/QuitButton");
    // The quit button sounds twice, so the running total goes 2, then 3 after No, 5 after the
    // second Quit and 6 after Yes.
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(active(kExitDialog));
    EXPECT_FALSE(active(kButtons));
    EXPECT_FALSE(engine->application().quitRequested);

    click("/Canvas/ExitDialog/NoButton");
    EXPECT_EQ(clicks(), 3);
    EXPECT_FALSE(active(kExitDialog));
    EXPECT_TRUE(active(kButtons));

    click("/Canvas/MainMenuButtons/QuitButton");
    click("/Canvas/ExitDialog/YesButton");
    EXPECT_TRUE(engine->application().quitRequested);
    EXPECT_EQ(clicks(), 6);
}

TEST_F(MainMenuTest, BackKeyShowsTheExitDialogEachTime)
{
    open("MainMenu");
    pressKey(eng::Key::Escape);
    EXPECT_TRUE(active(kExitDialog));
    EXPECT_FALSE(active(kButtons));
    EXPECT_EQ(clicks(), 1);

    pressKey(eng::Key::Escape);
    EXPECT_TRUE(active(kExitDialog)) << "a second back press does not close it";
    EXPECT_EQ(clicks(), 2);
}

TEST_F(MainMenuTest, BackKeyOverTheRateDialogKeepsItOpen)
{
    game::keys::ShowRateDialog.write(store(), 3);
    open("MainMenu");
    pressKey(eng::Key::Escape);
    // Both dialogs are up at once: the key does not close the one already showing.
    EXPECT_TRUE(active(kRateDialog));
    EXPECT_TRUE(active(kExitDialog));
}

TEST_F(MainMenuTest, PlayShowsTheLoadingScreenAndOpensTheShop)
{
    open("MainMenu");
    ASSERT_FALSE(active("/Canvas/LoadingPanel"));
    click("/Canvas/MainMenuButtons/PlayButton");
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(runUntilScene("BusSelection"));
}

TEST_F(MainMenuTest, PicturesCycleOneAtATimeEverySixSeconds)
{
    open("MainMenu");
    const char* pictures[] = {"/Canvas/Backgrounds/Background1", "/Canvas/Backgrounds/Background2",
                              "/Canvas/Backgrounds/Background3", "/Canvas/Backgrounds/Background4"};
    // Returns all pictures that are on, so the size check catches two at once as well as none.
    auto shown = [&] {
        std::vector<int> on;
        for (int k = 0; k < 4; ++k) {
            if (active(pictures[k])) {
                on.push_back(k + 1);
            }
        }
        return on;
    };
    std::vector<int> order;
    for (int step = 0; step < 5; ++step) {
        const std::vector<int> on = shown();
        ASSERT_EQ(on.size(), 1u) << "at step " << step;
        order.push_back(on.front());
        // 26 * 0.25 s = 6.5 s, just over one period. The samples fall at about 0, 6.5, 13, 19.5
        // and 26 s, inside the six-second slots of pictures 1, 2, 3, 4 and again 1.
        frames(26, 0.25f);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(MainMenuTest, AMissingReferenceStopsTheStepThere)
{
    open("MainMenu");
    // Written after opening, because the opening itself moves the number. At 3 the dialog is due,
    // and a full run of start would store 4; the number staying 3 shows that it stopped before
    // that.
    game::keys::ShowRateDialog.write(store(), 3);
    auto& menu = component<game::MainMenuScriptNew>("/MainMenuManager");
    menu.RateUsDialog.clear();
    // Emptied so that the name found below comes from this start.
    engine->log().clear();
    engine->guarded(menu, "start", [&menu] { menu.start(); });
    EXPECT_TRUE(logHas("RateUsDialog")) << lastLogLine();
    EXPECT_EQ(game::keys::ShowRateDialog.read(store()), 3) << "nothing after the empty reference runs";
}

TEST_F(MainMenuTest, TheSettingsDialogSwitchesTheSoundForGood)
{
    game::installGameSystems(*engine);
    open("MainMenu");
    auto& sound = engine->system<eng::AudioSystem>();
    // Looked up on each call, so it also works after the menu is opened anew.
    const auto label = [this] { return component<eng::Text>("/Canvas/SettingsDialog/SoundButton/Label").text; };
    EXPECT_FALSE(sound.muted()) << "on when never set";
    EXPECT_TRUE(component<eng::AudioSource>("/Music").isPlaying()) << "the menu has its music";

    click("/Canvas/MainMenuButtons/SettingsButton");
    EXPECT_TRUE(active("/Canvas/SettingsDialog"));
    EXPECT_FALSE(active(kButtons));
    EXPECT_EQ(label(), "SOUND: ON");
    click("/Canvas/SettingsDialog/SoundButton");
    EXPECT_TRUE(sound.muted());
    EXPECT_EQ(label(), "SOUND: OFF");
    // The fallback of 1 is the opposite of the expected value, so a key that was never written
    // fails the check. The last check of this test does the same with 0.
    EXPECT_EQ(game::keys::SoundOn.read(store(), 1), 0);
    click("/Canvas/SettingsDialog/CloseButton");
    EXPECT_FALSE(active("/Canvas/SettingsDialog"));
    EXPECT_TRUE(active(kButtons));
    EXPECT_EQ(clicks(), 3);

    // The switch outlives the scene: every scene that goes live takes it from the store.
    ASSERT_TRUE(engine->loadSceneNow("BusSelection"));
    frames(1);
    EXPECT_TRUE(sound.muted());
    // Unmuted by hand with the store still at 0, so the next scene can be muted again only if it
    // takes the stored value.
    sound.setMuted(false);
    ASSERT_TRUE(engine->loadSceneNow("LevelSelection"));
    frames(1);
    EXPECT_TRUE(engine->system<eng::AudioSystem>().muted()) << "each scene takes the stored switch";

    open("MainMenu");
    EXPECT_EQ(label(), "SOUND: OFF");
    click("/Canvas/MainMenuButtons/SettingsButton");
    click("/Canvas/SettingsDialog/SoundButton");
    EXPECT_FALSE(engine->system<eng::AudioSystem>().muted());
    EXPECT_EQ(game::keys::SoundOn.read(store(), 0), 1);
}

} // namespace
} // namespace menus_test
