/*
 * Takes a run level through its whole life: objective, play, pause, lost lives, time running out,
 * finish and the move to another scene. A test saves its keys, opens the level, usually accepts
 * the objective with pressOk, then calls the manager directly and runs frames. Effects on objects,
 * sound and the store are checked right after a call, while labels and scene changes need a frame.
 * Until the objective is accepted the clock stands still. Several tests reuse one engine for many
 * cases and clear the store and log between them.
 */
#include "game/runlevels/GameFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/visual/ScreenEffects.h"
#include "game/character/MouseOrbitScript.h"
#include "game/runlevels/GameManager.h"
#include "game/runlevels/SavedKeys.h"

#include <cmath>
#include <optional>

namespace game_testing {
namespace {

using game::GameManager;

class GameManagerTest : public GameTest {
protected:
    // Loads the level with "SelectedBus" as given (nothing: the key stays absent).
    void openLevel(std::optional<int> selected = 1)
    {
        // Must be written before the load, because the manager chooses and shows the character
        // while the scene loads.
        if (selected) {
            game::keys::SelectedBus.write(store(), *selected);
        }
        load("Level7");
    }
    // Finds the component again on every call, since each load replaces the scene and the manager
    // with it.
    GameManager& manager() const { return component<GameManager>("/GameManager"); }
    std::string text(const std::string& path) const { return component<eng::Text>(path).text; }
    eng::AudioSource& music() const { return component<eng::AudioSource>("/Music"); }
    eng::AudioSource& effects() const { return component<eng::AudioSource>("/Effects"); }
    void pressOk() const { component<eng::Button>("/Canvas/ObjectiveDlg/Ok").click(); }
    bool active(const std::string& path) const { return object(path).activeSelf(); }
};

TEST_F(GameManagerTest, OpensOnTheObjectiveWithTheSelectedCharacterShown)
{
    openLevel(2);
    EXPECT_TRUE(active("/Tiger2"));
    EXPECT_FALSE(active("/Tiger1"));
    EXPECT_FALSE(active("/Canvas/Controls"));
    EXPECT_TRUE(active("/Canvas/ObjectiveDlg"));
    // logCount compares whole lines, so the spelling and the double space have to match the logged
    // text exactly.
    EXPECT_EQ(logCount("SeLlected Tiger  =2"), 1u);
    EXPECT_EQ(component<game::MouseOrbitScript>("/MainCamera").target.get(), &object("/Tiger2"));

    // The respawn point starts where the chosen character stands, so a life lost before the first
    // checkpoint leads back to the start.
    const eng::Object* respawn = engine->find("LastCheckPoint");
    ASSERT_NE(respawn, nullptr);
    EXPECT_EQ(respawn->position(), object("/Tiger2").position());
    EXPECT_EQ(respawn->rotation(), object("/Tiger2").rotation());
    EXPECT_EQ(GameManager::Instance().get(), &manager());

    // Runs a few updates as well, since a broken reference might be used there and not on loading.
    frames(3);
    EXPECT_TRUE(active("/Tiger2"));
    EXPECT_FALSE(logContains("MissingReference")) << lastLog();
}

TEST_F(GameManagerTest, AnUnusableSelectedBusShowsCharacterOneWithoutWritingTheKey)
{
    struct Case {
        std::optional<int> saved;
        const char* logged;
    };
    // This level has two characters. The cases are an absent key, the values just below and just
    // above the range, and a negative one.
    const Case cases[] = {
        {std::nullopt, "SelectedBus is not saved: showing character 1"},
        {0, "SelectedBus = 0 is not one of this level's characters (1 to 2): showing character 1"},
        {3, "SelectedBus = 3 is not one of this level's characters (1 to 2): showing character 1"},
        {-4, "SelectedBus = -4 is not one of this level's characters (1 to 2): showing character 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // All cases share one engine, so the key and the log lines of the previous case have to go
        // first.
        store().deleteAll();
        engine->log().clear();
        openLevel(c.saved);
        frames(2);
        EXPECT_TRUE(active("/Tiger1"));
        EXPECT_FALSE(active("/Tiger2"));
        EXPECT_TRUE(logContains(c.logged));
        EXPECT_EQ(logCount("SeLlected Tiger  =1"), 1u);
        EXPECT_EQ(component<game::MouseOrbitScript>("/MainCamera").target.get(), &object("/Tiger1"));
        // Falling back to character 1 must not repair the store: an absent key stays absent and a
        // saved 3 stays 3.
        EXPECT_EQ(game::keys::SelectedBus.present(store()), c.saved.has_value());
        if (c.saved) {
            EXPECT_EQ(game::keys::SelectedBus.read(store()), *c.saved);
        }
        EXPECT_FALSE(logContains("MissingReference")) << lastLog();
    }
}

TEST_F(GameManagerTest, NothingCountsDownBeforeTheObjectiveIsAccepted)
{
    openLevel();
    manager().levelTime = 0.1f;
    // Sixty frames make one second, ten times the 0.1 s that is left, so a running clock would
    // have ended the level.
    frames(60);
    EXPECT_EQ(text("/Canvas/TimeText"), "Time");
    EXPECT_FLOAT_EQ(manager().levelTime, 0.1f);
    EXPECT_FALSE(manager().isGameOver);
    // Even a time already below zero must not end the level while the objective is open.
    manager().levelTime = -1.0f;
    frames(5);
    EXPECT_FALSE(active("/Canvas/TimesUp"));

    manager().levelTime = 120.0f;
    pressOk();
    EXPECT_FALSE(active("/Canvas/ObjectiveDlg"));
    EXPECT_TRUE(active("/Canvas/Controls"));
    EXPECT_TRUE(active("/Tiger1"));
    // Ten steps of 0.1 take one second off 120, and 119 seconds show as 1 minute 59.
    frames(10, 0.1f);
    EXPECT_NEAR(manager().levelTime, 119.0f, 1e-3f);
    EXPECT_EQ(text("/Canvas/TimeText"), "01 : 59 ");
}

TEST_F(GameManagerTest, CountdownTextShowsMinutesAndSeconds)
{
    struct Case {
        float seconds;
        const char* shown;
    };
    // The time is rounded to thousandths before it is cut to whole seconds: 59.9996 becomes 60 and
    // shows 01 : 00, while 9.9994 becomes 9.999 and shows 00 : 09. Hours are dropped, so 3661
    // shows 01 : 01. Negative times are cut towards zero with a sign on both parts, but -0.2 has
    // no whole second left and shows plain zeros.
    const Case cases[] = {
        {75.4f, "01 : 15 "}, {0.0f, "00 : 00 "},    {9.9994f, "00 : 09 "},   {59.9996f, "01 : 00 "},
        {3599.0f, "59 : 59 "}, {3661.0f, "01 : 01 "}, {-0.2f, "00 : 00 "}, {-75.4f, "-01 : -15 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::countdownText(c.seconds), c.shown) << c.seconds;
    }

    openLevel();
    pressOk();
    // The extra 0.25 is used up by the single frame, which leaves 75.4 for the label.
    manager().levelTime = 75.4f + 0.25f;
    frames(1, 0.25f);
    EXPECT_EQ(text("/Canvas/TimeText"), "01 : 15 ");
}

TEST_F(GameManagerTest, TimeRunsOutOnlyBelowZero)
{
    openLevel();
    pressOk();
    // 0.5 - 0.25 - 0.25 lands on 0 exactly.
    manager().levelTime = 0.5f;
    // The first two frames bring the time to zero and the other 38 leave it there. The clock runs
    // while the time is above zero and the level ends below it, so exactly zero does neither.
    frames(40, 0.25f);
    EXPECT_EQ(manager().levelTime, 0.0f);
    EXPECT_EQ(text("/Canvas/TimeText"), "00 : 00 ");
    EXPECT_FALSE(manager().isGameOver);
    EXPECT_FALSE(active("/Canvas/TimesUp"));
    EXPECT_TRUE(active("/Tiger1"));
}

TEST_F(GameManagerTest, ALevelWithoutTimeNeverTimesOut)
{
    openLevel();
    // Starting at zero, the clock never runs, so the label keeps the text it has in the scene.
    manager().levelTime = 0.0f;
    pressOk();
    frames(30, 0.25f);
    EXPECT_EQ(text("/Canvas/TimeText"), "Time");
    EXPECT_FALSE(manager().isGameOver);
}

TEST_F(GameManagerTest, TimeUpEndsTheLevelOnceOnTheFrameAfterCrossingZero)
{
    openLevel();
    pressOk();
    frames(1);
    ASSERT_TRUE(music().isPlaying());
    // 0.3 - 0.25 - 0.25 gives -0.2, so the second frame crosses zero. The level is still open
    // then, because the end is noticed at the start of the following frame's countdown work.
    manager().levelTime = 0.3f;
    frames(2, 0.25f);
    EXPECT_NEAR(manager().levelTime, -0.2f, 1e-6f);
    EXPECT_EQ(text("/Canvas/TimeText"), "00 : 00 ");
    EXPECT_FALSE(manager().isGameOver);

    frames(1, 0.25f);
    EXPECT_TRUE(manager().isGameOver);
    EXPECT_TRUE(active("/Canvas/TimesUp"));
    EXPECT_FALSE(active("/Canvas/Controls"));
    EXPECT_FALSE(active("/Tiger1"));
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(effects().clip.name, "LevelFailed");
    EXPECT_TRUE(effects().isPlaying());

    // Many more frames must neither play the failure sound again nor move the time on from -0.2.
    frames(20, 0.25f);
    EXPECT_EQ(effects().playCount(), 1);
    EXPECT_NEAR(manager().levelTime, -0.2f, 1e-6f);
}

TEST_F(GameManagerTest, LivesLabelUsesTheGeneralNumberFormat)
{
    struct Case {
        float value;
        const char* shown;
    };
    // The cases mark where the format changes: 0.0001 is still written out, 1e-5 switches to an
    // exponent with two digits, and 16777216 keeps all eight digits.
    const Case cases[] = {
        {3.0f, "3"},   {2.5f, "2.5"},       {0.0f, "0"},         {0.1f, "0.1"},       {-1.0f, "-1"},
        {1e-5f, "1E-05"}, {123456.0f, "123456"}, {0.0001f, "0.0001"}, {1e20f, "1E+20"}, {16777216.0f, "16777216"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::generalNumber(c.value), c.shown) << c.value;
    }

    openLevel();
    frames(1);
    EXPECT_EQ(text("/Canvas/Lifes"), "Lifes: 3");
    // The label is written from totalLifes during a frame, so a changed value needs one more frame
    // to show.
    manager().totalLifes = 2.5f;
    frames(1);
    EXPECT_EQ(text("/Canvas/Lifes"), "Lifes: 2.5");
}

TEST_F(GameManagerTest, ThreeLivesRespawnAndTheFourthLossFailsTheLevel)
{
    openLevel();
    pressOk();
    frames(1);
    const eng::Vec3 start = engine->find("LastCheckPoint")->position();
    const char* labels[] = {"Lifes: 2", "Lifes: 1", "Lifes: 0"};
    for (const char* label : labels) {
        // Moves the character off the start first; otherwise the position check would pass without
        // any respawn.
        object("/Tiger1").setPosition(eng::Vec3(3.0f, 0.0f, 9.0f));
        // Three lives allow three respawns, taking the count to 2, 1 and 0. The position is back
        // as soon as the call returns, but the label waits for the next frame.
        manager().LevelFailed();
        EXPECT_EQ(object("/Tiger1").position(), start);
        frames(1);
        EXPECT_EQ(text("/Canvas/Lifes"), label);
        EXPECT_FALSE(manager().isGameOver);
        EXPECT_TRUE(active("/Tiger1"));
    }
    EXPECT_EQ(logCount("Respaening-------"), 3u);
    EXPECT_FALSE(active("/Canvas/LevelFailed"));

    // With no lives left, the same call takes the failure path and does not respawn.
    manager().LevelFailed();
    EXPECT_EQ(logCount("Level fialed By hurdle"), 1u);
    EXPECT_TRUE(manager().isGameOver);
    EXPECT_TRUE(active("/Canvas/LevelFailed"));
    EXPECT_FALSE(active("/Tiger1"));
    EXPECT_FALSE(active("/Canvas/Controls"));
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(effects().clip.name, "LevelFailed");
    EXPECT_TRUE(effects().isPlaying());
    frames(1);
    // The last failure does not take the count below zero.
    EXPECT_EQ(text("/Canvas/Lifes"), "Lifes: 0");
}

// Each level event shows on the whole screen: a red flash and a fade from black at a respawn, a
// red flash at the failure, a cyan one at a checkpoint, a gold one at the finish.
TEST_F(GameManagerTest, LevelEventsFlashTheScreen)
{
    openLevel();
    pressOk();
    frames(1);
    auto& screen = engine->system<eng::ScreenEffects>();
    // w is the strength of the flash, so zero means that nothing is drawn over the level.
    EXPECT_EQ(screen.flashColour().w, 0.0f);
    EXPECT_EQ(screen.fadeAlpha(), 0.0f) << "the first scene does not fade in";
    struct Case {
        const char* event;
        // A pointer to a member function, so that the table itself says which manager method sets
        // off the event.
        void (GameManager::*call)();
        bool reddish, goldish, cyanish, fades;
    };
    // The order matters: the first loss costs one of three lives and leaves the level running, and
    // the finish comes last because it ends the level.
    const Case cases[] = {
        {"a life lost", &GameManager::LevelFailed, true, false, false, true},
        {"a checkpoint", &GameManager::CheckpointSound, false, false, true, false},
        {"the finish", &GameManager::LevelComplete, false, true, false, false},
    };
    for (const Case& c : cases) {
        (manager().*c.call)();
        const eng::Vec4 flash = screen.flashColour();
        EXPECT_GT(flash.w, 0.3f) << c.event;
        // Every case is tested against all three colours, so a flash must match its own and fail
        // the others. Gold, for example, has too much green to pass as red.
        EXPECT_EQ(flash.x > 0.7f && flash.y < 0.3f, c.reddish) << c.event;
        EXPECT_EQ(flash.x > 0.9f && flash.y > 0.7f && flash.z < 0.5f, c.goldish) << c.event;
        EXPECT_EQ(flash.z > 0.9f && flash.x < 0.5f, c.cyanish) << c.event;
        EXPECT_EQ(screen.fadeAlpha() > 0.5f, c.fades) << c.event;
        // One second has to clear both effects, which also gives the next case a blank screen to
        // start from.
        frames(60);
        EXPECT_EQ(screen.flashColour().w, 0.0f) << c.event << ": gone within a second";
        EXPECT_EQ(screen.fadeAlpha(), 0.0f) << c.event;
    }
}

TEST_F(GameManagerTest, CompletingALevelPaysAndUnlocksOnlyFromTheHighestLevel)
{
    struct Case {
        std::optional<int> current;
        std::optional<int> unlocked;
        int unlockedAfter;
        const char* logged;
    };
    // Finishing level 3 with 3 unlocked opens level 4, and with 5 unlocked it changes nothing.
    // Absent keys both read as 1, so finishing then opens level 2.
    const Case cases[] = {
        {3, 3, 4, "TotalLevels = 3 Current Level = 3"},
        {3, 5, 5, "TotalLevels = 5 Current Level = 3"},
        {std::nullopt, std::nullopt, 2, "TotalLevels = 1 Current Level = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Clears SelectedBus as well; openLevel writes it again before it loads.
        store().deleteAll();
        engine->log().clear();
        if (c.current) {
            game::keys::CurrentLevel.write(store(), *c.current);
        }
        if (c.unlocked) {
            game::keys::totalLevels.write(store(), *c.unlocked);
        }
        game::keys::UserCash.write(store(), 120);
        openLevel();
        pressOk();
        frames(1);
        manager().totalLifes = 1.0f;
        manager().LevelComplete();

        EXPECT_EQ(logCount(c.logged), 1u);
        EXPECT_EQ(game::keys::totalLevels.read(store()), c.unlockedAfter);
        // The reward of 500 is added to the saved 120, even with a single life left.
        EXPECT_EQ(game::keys::UserCash.read(store()), 620);
        EXPECT_EQ(text("/Canvas/LevelComplete/Earning"), "500");
        EXPECT_TRUE(active("/Canvas/LevelComplete"));
        EXPECT_TRUE(manager().isGameOver);
        EXPECT_FALSE(active("/Tiger1"));
        EXPECT_FALSE(active("/Canvas/Controls"));
        EXPECT_FALSE(music().isPlaying());
        EXPECT_EQ(effects().clip.name, "LevelComplete");
        EXPECT_TRUE(effects().isPlaying());
        // Finishing does not touch the current level, which Next moves on; a key that was absent
        // must not appear here either.
        if (c.current) {
            EXPECT_EQ(game::keys::CurrentLevel.read(store()), *c.current);
        } else {
            EXPECT_FALSE(game::keys::CurrentLevel.present(store()));
        }
    }
}

TEST_F(GameManagerTest, NextLoadsTheFollowingLevelUpToTwentyFive)
{
    // Next goes by this saved number and not by the name of the open scene. It saves 8, shows the
    // panel, and the scene follows a frame later.
    game::keys::CurrentLevel.write(store(), 7);
    openLevel();
    manager().Next();
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 8);
    EXPECT_TRUE(active("/Canvas/Loading"));
    frames(1);
    EXPECT_EQ(engine->sceneName(), "Level8");

    engine->log().clear();
    // Level7 is opened again, but the saved 25 makes this the last level. The key still goes up to
    // 26 and the panel still shows, although no scene follows.
    game::keys::CurrentLevel.write(store(), 25);
    openLevel();
    manager().Next();
    EXPECT_EQ(game::keys::CurrentLevel.read(store()), 26);
    EXPECT_TRUE(active("/Canvas/Loading"));
    EXPECT_TRUE(logContains("Next: level 26 is past the last run level (25), nothing to load"));
    // Several frames are run to show that no late load replaces the scene.
    frames(3);
    EXPECT_EQ(engine->sceneName(), "Level7");
    EXPECT_EQ(engine->buildIndex(), 1);
}

TEST_F(GameManagerTest, HomeAndRestartShowLoadingAndChangeScene)
{
    openLevel();
    manager().HomeButton();
    EXPECT_TRUE(active("/Canvas/Loading"));
    frames(1);
    EXPECT_EQ(engine->sceneName(), "MainMenu");

    // This level has build index 3 while Level7 has 1, so the check after the restart shows that
    // the open scene is reloaded and not a fixed one.
    load("Level25");
    ASSERT_EQ(engine->buildIndex(), 3);
    pressOk();
    manager().RestartButton();
    EXPECT_TRUE(active("/Canvas/Loading"));
    frames(1);
    EXPECT_EQ(engine->buildIndex(), 3);
    // The objective was accepted before the restart, so seeing it again shows that the scene
    // really was loaded afresh.
    EXPECT_TRUE(active("/Canvas/ObjectiveDlg"));
    EXPECT_FALSE(active("/Canvas/Loading"));
}

TEST_F(GameManagerTest, PauseFreezesTheLevelAndResumeRestartsTheMusic)
{
    openLevel();
    pressOk();
    frames(30);
    ASSERT_TRUE(music().isPlaying());
    ASSERT_EQ(music().playCount(), 1);

    manager().PauseButtonFunction();
    // Read after pausing, so that both later comparisons start from the frozen value.
    const float left = manager().levelTime;
    EXPECT_TRUE(manager().isGamePaused);
    EXPECT_TRUE(active("/Canvas/PausePanel"));
    EXPECT_FALSE(active("/Tiger1"));
    EXPECT_FALSE(active("/Canvas/Controls"));
    EXPECT_FALSE(music().isPlaying());
    // The pause works through the manager's own flag; engine time goes on at normal speed, which
    // is why a full second of frames is run next.
    EXPECT_EQ(engine->timeScale(), 1.0f);
    frames(60);
    EXPECT_EQ(manager().levelTime, left);

    manager().Resume();
    EXPECT_FALSE(manager().isGamePaused);
    EXPECT_FALSE(active("/Canvas/PausePanel"));
    EXPECT_TRUE(active("/Tiger1"));
    EXPECT_TRUE(active("/Canvas/Controls"));
    EXPECT_TRUE(music().isPlaying());
    // A second play that starts at zero shows that the music begins again instead of going on from
    // where it stopped.
    EXPECT_EQ(music().playCount(), 2);
    EXPECT_NEAR(music().time(), 0.0f, 1e-5f);
    // Six steps of 0.1 take off 0.6 s, so the clock goes on from the frozen value and skips the
    // time spent paused.
    frames(6, 0.1f);
    EXPECT_NEAR(manager().levelTime, left - 0.6f, 1e-3f);
}

TEST_F(GameManagerTest, GoingToTheBackgroundPausesOnlyALevelInPlay)
{
    openLevel();
    engine->applicationPaused(true); // still on the objective: nothing to pause
    EXPECT_FALSE(manager().isGamePaused);
    pressOk();
    frames(2);
    engine->applicationPaused(true);
    EXPECT_TRUE(manager().isGamePaused);
    EXPECT_TRUE(active("/Canvas/PausePanel"));
    engine->applicationPaused(false); // coming back leaves the pause dialog up
    EXPECT_TRUE(manager().isGamePaused);
    // The pause has to be lifted first, so that a flag found set after the finish could come from
    // nothing but the last call.
    manager().Resume();
    manager().LevelComplete();
    engine->applicationPaused(true);
    EXPECT_FALSE(manager().isGamePaused);
}

TEST_F(GameManagerTest, ANewEffectCutsThePreviousOne)
{
    openLevel();
    // The effects share one audio source, so a new one replaces the clip while the earlier one is
    // still playing. The play count still goes up for both.
    manager().RoarButton();
    EXPECT_EQ(effects().clip.name, "Roar");
    EXPECT_TRUE(effects().isPlaying());
    manager().CheckpointSound();
    EXPECT_EQ(effects().clip.name, "CheckPoint");
    EXPECT_TRUE(effects().isPlaying());
    EXPECT_EQ(effects().playCount(), 2);
    // Scene buttons reach these methods by name with an argument. For the sprint call, the return
    // value is all that is checked.
    EXPECT_TRUE(engine->callOperation(manager(), "PlayEffect", std::string("Roar")));
    EXPECT_EQ(effects().clip.name, "Roar");
    EXPECT_TRUE(engine->callOperation(manager(), "SPrintButton", 1.0));
}

TEST_F(GameManagerTest, AMissingReferenceStopsTheStepWhereItIsUsed)
{
    openLevel();
    pressOk();
    frames(1);
    // Emptying the reference shows how far the method gets. The flag, the music and the character
    // are dealt with before the panel, so their changes stay, and the log names the field that
    // stopped it.
    manager().pausePanel.clear();
    engine->callOperation(manager(), "PauseButtonFunction");
    EXPECT_TRUE(logContains("field 'pausePanel'"));
    EXPECT_TRUE(manager().isGamePaused);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(active("/Tiger1"));
}

TEST_F(GameManagerTest, TheLivesLabelIsShownByTest)
{
    openLevel();
    object("/Canvas/Lifes").setActive(true);
    frames(1);
    EXPECT_TRUE(active("/Canvas/Lifes"));
    EXPECT_FALSE(logContains("Lifes (scene object)"));

    // Loads the scene afresh. The log is not cleared, but the check just above has shown that the
    // line searched for below is not in it yet.
    openLevel();
    // Renaming after the load is enough to lose the label, so it is looked up by name during a
    // frame and not while the scene loads.
    object("/Canvas/Lifes").setName("Lives");
    frames(1);
    EXPECT_TRUE(logContains("field 'Lifes (scene object)'"));
}

} // namespace
} // namespace game_testing
