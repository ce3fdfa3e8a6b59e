/*
 * Tests the helper behaviours: screenshots, the feed list, trigger and collision reports, the
 * enable relay, slow motion, the slowed animator and the share and rate buttons. Most tests run on
 * one fixture scene, switch an object on and read the resulting objects, log lines or saved keys.
 * Platform services are replaced by callbacks that record what they are given, and leaving the
 * service out exercises the message for a platform without it. The share tests build their own
 * engine on the game's real scenes instead.
 */
#include "game/behaviours/BehaviourFixture.h"

#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Image.h"
#include "engine/ui/ShareSheet.h"
#include "engine/ui/Text.h"
#include "game/behaviours/COFeed.h"
#include "game/behaviours/ShareAndRate.h"
#include "game/behaviours/items.h"
#include "game/menus/GameSettings.h"
#include "game/runlevels/SavedKeys.h"

#include <utility>
#include <vector>

namespace game_testing {
namespace {

namespace fs = std::filesystem;

// Utilities.json, on an engine whose screen captures are recorded rather than drawn.
class UtilityBehavioursTest : public BehaviourTest {
protected:
    // One recorded capture request; no picture file is written by the callback.
    struct Shot {
        fs::path file;
        float scale;
    };

    void SetUp() override { open(); }

    // The game started afresh on the same data folder.
    void open(bool withScreen = true)
    {
        if (shotsTaken_ > 0 || engine->sceneName() == "Utilities") {
            // The settings are copied before the engine that holds them is destroyed, and the old
            // engine is gone before the new one opens the same data folder.
            eng::EngineSettings s = engine->settings();
            engine.reset();
            engine = std::make_unique<eng::Engine>(s);
            eng::installEngineSystems(*engine);
        }
        if (withScreen) {
            // The callback writes into the fixture's list, so shots from earlier engines survive a
            // restart. The system is added before the scene loads.
            engine->addSystem(std::make_unique<eng::ScreenCapture>(
                [this](const fs::path& file, float scale, std::string&) {
                    shots.push_back({file, scale});
                    return true;
                }));
        }
        loadFile("Utilities.json");
        frames(1);
        ++shotsTaken_;
    }

    // The second frame lets the release register, so that the next call counts as a new press.
    void pressF()
    {
        input().setKey(eng::Key::F, true);
        frames(1);
        input().setKey(eng::Key::F, false);
        frames(1);
    }

    game::COFeed& feed() const { return component<game::COFeed>("/Feed"); }
    eng::Object& content() const { return object("/FeedCanvas/Content"); }

    std::vector<Shot> shots;

private:
    // Counts completed calls of open(), not pictures; above zero it makes open() build a new
    // engine.
    int shotsTaken_ = 0;
};

TEST_F(UtilityBehavioursTest, ScreenshotsAreNumberedAcrossRestartsAtTheirResolution)
{
    pressF();
    pressF();
    // The saved counter must carry over: two pictures before the restart and one after give Image1
    // to Image3.
    open();
    pressF();
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i].file, data.path() / ("Image" + std::to_string(i + 1) + ".png"));
        EXPECT_EQ(shots[i].scale, 2.0f);
    }
    EXPECT_EQ(game::keys::ImageName.read(store()), 3);
    // The new engine starts with a fresh log, so the two earlier presses are not in it.
    EXPECT_EQ(logCount("meknvlkefnvldknv"), 1u) << "this run's one picture";

    // With no screen to capture the key still counts, and says why there is no picture.
    open(false);
    pressF();
    EXPECT_EQ(game::keys::ImageName.read(store()), 4);
    EXPECT_TRUE(logContains("ScreenShotScript: no screen to capture"));
}

TEST_F(UtilityBehavioursTest, TheFeedFillsItsListCyclingThroughTenPhotos)
{
    // Activating the object fills the list at once; no frame is needed before the checks.
    object("/Feed").setActive(true);
    ASSERT_EQ(content().childCount(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        eng::Object& item = *content().child(i);
        EXPECT_EQ(item.name(), "feeditem " + std::to_string(i));
        EXPECT_EQ(item.localPosition(), eng::Vec3(0.0f, 120.0f * static_cast<float>(i), 0.0f));
        EXPECT_EQ(item.localScale(), eng::Vec3(1.0f));
        // The photo index wraps at ten, so items 10 and 11 show p0 and p1 again.
        EXPECT_EQ(item.findChild("newsimage")->getComponent<eng::Image>()->sprite.name, "p" + std::to_string(i % 10));
        EXPECT_EQ(item.findChild("newstext")->getComponent<eng::Text>()->text, "dummytext" + std::to_string(i));
    }
    // The template's height scale is the item count times the 120 spacing: 12 × 120 = 1440.
    EXPECT_EQ(object("/FeedCanvas/Template").localScale(), eng::Vec3(3.0f, 1440.0f, 3.0f));
    EXPECT_EQ(logCount("CreateItems"), 1u);
    EXPECT_EQ(logCount("AddFeedItem"), 12u);
}

TEST_F(UtilityBehavioursTest, AnEmptyFeedStillScalesItsTemplate)
{
    // The count has to be set while the feed is still inactive, because activation is what builds
    // the items.
    feed().numItems = 0;
    object("/Feed").setActive(true);
    EXPECT_EQ(content().childCount(), 0u);
    EXPECT_EQ(object("/FeedCanvas/Template").localScale(), eng::Vec3(3.0f, 0.0f, 3.0f));
    EXPECT_EQ(logCount("AddFeedItem"), 0u);
}

TEST_F(UtilityBehavioursTest, AFeedWithFewerPhotosCyclesThroughThoseItHas)
{
    feed().numItems = 5;
    feed().photos.resize(3);
    object("/Feed").setActive(true);
    const char* expected[] = {"p0", "p1", "p2", "p0", "p1"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(content().child(i)->findChild("newsimage")->getComponent<eng::Image>()->sprite.name, expected[i]);
    }
    // Activating again appends instead of replacing, so 5 + 5 items give 10. Item 9 comes from the
    // second fill, when the photo list is empty, and keeps the template's own sprite.
    object("/Feed").setActive(false);
    feed().photos.clear();
    object("/Feed").setActive(true);
    ASSERT_EQ(content().childCount(), 10u);
    EXPECT_EQ(content().child(9)->findChild("newsimage")->getComponent<eng::Image>()->sprite.name, "template");
}

TEST_F(UtilityBehavioursTest, OnlyAFootballEnteringTheProbeStartsMoving)
{
    auto& probe = component<game::items>("/Probe");
    // The handler is called directly, without a physics step. The stone goes first, so the zero
    // log count proves that it was passed over.
    probe.onTriggerEnter(component<eng::SphereCollider>("/Stone"));
    EXPECT_TRUE(component<eng::Rigidbody>("/Stone").isKinematic());
    EXPECT_EQ(logCount("Football"), 0u);
    probe.onTriggerEnter(component<eng::SphereCollider>("/Ball"));
    EXPECT_FALSE(component<eng::Rigidbody>("/Ball").isKinematic());
    EXPECT_EQ(logCount("Football"), 1u);
}

TEST_F(UtilityBehavioursTest, ACrateLandingOnTheFloorIsReported)
{
    object("/Crate").setActive(true);
    // Ninety frames give the crate 1.5 s to fall. The check asks for at least one report, since a
    // bounce may cause more.
    frames(90);
    EXPECT_GE(logCount("Colliding"), 1u);
}

TEST_F(UtilityBehavioursTest, TheRelayCallsItsListsWhenItsObjectIsSwitched)
{
    object("/Relay").setActive(true);
    EXPECT_TRUE(object("/Shown").activeSelf());
    EXPECT_FALSE(object("/ShownOnDisable").activeSelf());
    object("/Relay").setActive(false);
    EXPECT_TRUE(object("/ShownOnDisable").activeSelf());
}

TEST_F(UtilityBehavioursTest, SlowMotionHoldsHalfSpeedOverAnyReturnToNormal)
{
    // Starting from 0.3 shows that switching the object on sets half speed whatever the scale was
    // before.
    engine->setTimeScale(0.3f);
    object("/SlowMotion").setActive(true);
    frames(1);
    EXPECT_EQ(engine->timeScale(), 0.5f);
    for (int i = 0; i < 3; ++i) {
        engine->setTimeScale(1.0f);
        frames(1);
        EXPECT_EQ(engine->timeScale(), 0.5f);
    }
    // The last frame of the loop began at scale 1, so one more is run that begins at 0.5 before
    // its deltaTime is read.
    frames(1);
    EXPECT_NEAR(engine->clock().deltaTime, 0.5f * kFrame, 1e-6f) << "game time runs at half speed";
    engine->setTimeScale(0.8f);
    frames(3);
    EXPECT_EQ(engine->timeScale(), 0.8f) << "only exactly normal speed is slowed";
}

TEST_F(UtilityBehavioursTest, TheAnimatorTesterSlowsItsAnimation)
{
    // The speed is already reduced after the single frame that open() runs.
    EXPECT_FLOAT_EQ(component<eng::Animator>("/Slowed").speed, 0.15f);
}

// The share and rate buttons read the game's own settings, so this engine runs on the game's scenes.
class ShareAndRateTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        // The fixture's engine is replaced, since its settings point elsewhere.
        // GameSettings::configure must fill in the settings before the new engine is built from
        // them.
        engine.reset();
        eng::EngineSettings s = eng::defaultEngineSettings();
        s.scenesDir = fs::path(GAME_SOURCE_DIR) / "scenes";
        s.dataDir = data.path();
        s.echoLog = false;
        s.threadedLoads = false;
        game::GameSettings::configure(s);
        engine = std::make_unique<eng::Engine>(s);
        eng::installEngineSystems(*engine);
    }

    // Kept apart from SetUp so that a test can add the share system before the scene loads.
    void open()
    {
        ASSERT_TRUE(engine->loadSceneNow("Playground")) << lastLog();
        engine->frame(1.0f / 60.0f);
    }
    void share()
    {
        engine->callOperation(*engine->findFirst<game::ShareAndRate>(), "OnAndroidTextSharingClick");
    }
};

TEST_F(ShareAndRateTest, SharingHandsTheTitleAndStorePageToThePlatformAtTheEndOfTheFrame)
{
    std::vector<std::pair<std::string, std::string>> shared;
    engine->addSystem(std::make_unique<eng::ShareSheet>([&](const std::string& subject, const std::string& text, std::string&) {
        shared.emplace_back(subject, text);
        return true;
    }));
    open();
    share();
    EXPECT_EQ(engine->log().lines().back(), "Shaer it Working");
    // The click only queues the share; the callback runs during the following frame.
    EXPECT_TRUE(shared.empty());
    engine->frame(1.0f / 60.0f);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].first, "Stripe Rush");
    EXPECT_EQ(shared[0].second, "https://play.google.com/store/apps/details?id=com.stripestudio.striperush");

    // Rating needs no frame: the address is recorded as soon as the operation returns.
    engine->callOperation(*engine->findFirst<game::ShareAndRate>(), "RateUs");
    EXPECT_EQ(engine->application().lastUrl, "market://details?id=com.stripestudio.striperush");
}

TEST_F(ShareAndRateTest, WithoutAShareFacilityTheButtonSaysSo)
{
    open();
    share();
    engine->frame(1.0f / 60.0f);
    EXPECT_EQ(engine->log().lines().back(), "ShareAndRate: this platform has no share facility");
}

} // namespace
} // namespace game_testing
