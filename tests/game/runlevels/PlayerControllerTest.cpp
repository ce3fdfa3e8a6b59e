/*
 * Plays a level through simulated touch input in fixed time steps and checks what the player
 * controller does at checkpoints, hurdles, the finish and when the position turns into NaN. The
 * tests share fixture helpers: play() stores the character choice, loads the level and accepts the
 * objective, then walkUntil() steps frames until a condition on the scene holds. Results are read
 * from the scene objects, the GameManager, the stored keys and the log. Most waits are frame
 * counts times the step, so changing the step shifts each timing the tests rely on.
 */
#include "game/runlevels/GameFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterControllerScript.h"
#include "game/runlevels/GameManager.h"
#include "game/runlevels/PlayerController.h"
#include "game/runlevels/SavedKeys.h"

#include <cmath>
#include <functional>
#include <limits>

namespace game_testing {
namespace {

using game::GameManager;

class PlayerControllerTest : public GameTest {
protected:
    // Seconds per frame. The frame counts below are chosen for this value: 45 frames are 0.9 s, 55
    // are 1.1 s.
    static constexpr float kStep = 0.02f;

    // Opens the level with character `selected`, accepts the objective and lets it land.
    void play(int selected = 1)
    {
        // Stored ahead of the load, so the level starts with this character already chosen.
        game::keys::SelectedBus.write(store(), selected);
        load("Level7");
        component<eng::Button>("/Canvas/ObjectiveDlg/Ok").click();
        // Ten frames are 0.2 s, short enough that no safe pose has been recorded yet; the test of
        // a broken position before the first record needs that.
        frames(10, kStep);
    }
    GameManager& manager() const { return component<GameManager>("/GameManager"); }

    // Holds the stick forward until `done` holds (true) or `limit` seconds pass (false); then lets go.
    bool walkUntil(const std::function<bool()>& done, float limit = 5.0f)
    {
        // The axis stays set across frames, so both ways out of this function put it back to zero;
        // otherwise the animal would walk on through the waits that follow.
        input().setTouchAxis("Vertical", 1.0f);
        // At the default limit this is about 250 frames. The condition is checked after each
        // frame, so the caller sees the scene as it was right after the frame that met it.
        for (int i = 0; i * kStep < limit; ++i) {
            frames(1, kStep);
            if (done()) {
                input().setTouchAxis("Vertical", 0.0f);
                return true;
            }
        }
        input().setTouchAxis("Vertical", 0.0f);
        return false;
    }

    int countObjects(const std::string& name) const
    {
        int n = 0;
        engine->scene().visit([&](eng::Object& o) {
            n += o.name() == name ? 1 : 0;
            return true;
        });
        return n;
    }

    // Reads a component's field by name; std::get throws if the field holds something other than a
    // Vec3.
    eng::Vec3 vec(const eng::Component& c, const std::string& name) const { return std::get<eng::Vec3>(field(c, name)); }
};

TEST_F(PlayerControllerTest, ACheckpointMovesTheRespawnPointAndALaterHurdleHitReturnsThere)
{
    play();
    eng::Object& checkpoint = object("/Checkpoint");
    // The checkpoint switching itself off is the sign that it was reached. The reference stays
    // usable afterwards, and its pose is compared below.
    ASSERT_TRUE(walkUntil([&] { return !checkpoint.activeSelf(); }));

    const eng::Object* respawn = engine->find("LastCheckPoint");
    ASSERT_NE(respawn, nullptr);
    EXPECT_EQ(respawn->position(), checkpoint.position());
    EXPECT_EQ(respawn->rotation(), checkpoint.rotation());
    const auto& effects = component<eng::AudioSource>("/Effects");
    EXPECT_EQ(effects.clip.name, "CheckPoint");
    EXPECT_TRUE(effects.isPlaying());
    EXPECT_EQ(effects.playCount(), 1);
    // An ASSERT, because the next lines dereference what find() returns for this name.
    ASSERT_EQ(countObjects("CheckpointEffect"), 1);
    EXPECT_EQ(engine->find("CheckpointEffect")->position(), checkpoint.position());
    EXPECT_EQ(engine->find("CheckpointEffect")->rotation(), checkpoint.rotation());

    ASSERT_TRUE(walkUntil([&] { return manager().totalLifes < 3.0f; }));
    EXPECT_EQ(manager().totalLifes, 2.0f);
    EXPECT_FALSE(object("/Hurdle").activeSelf());
    // Put on the checkpoint's pose, then one frame of walking along its facing (+x).
    const eng::Vec3 at = object("/Tiger1").position();
    // One 0.02 s step covering 0.08 is a walking speed of 4 units a second; the tolerance admits
    // 0.06 to 0.10.
    EXPECT_NEAR(glm::length(at - checkpoint.position()), 0.08f, 0.02f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(object("/Tiger1").rotation(), checkpoint.rotation())), 1.0f, 1e-5f);

    // It drops from the checkpoint's height, carried on by its last step, and stands there.
    frames(100, kStep);
    const eng::Vec3 landed = object("/Tiger1").position();
    EXPECT_NEAR(landed.y, 0.0f, 0.05f);
    EXPECT_NEAR(landed.z, at.z, 0.01f);
    EXPECT_LT(landed.x - at.x, 1.5f);
    // One more second must not move it at all, hence the exact comparison: it stands and doesn't
    // slide.
    frames(50, kStep);
    EXPECT_EQ(object("/Tiger1").position(), landed);
    EXPECT_FALSE(checkpoint.activeSelf());
    // Still one effect, so coming back to the checkpoint didn't spawn another.
    EXPECT_EQ(countObjects("CheckpointEffect"), 1);
}

TEST_F(PlayerControllerTest, EachHurdleContactCostsOneLifeAndTheHurdleReturnsAfterASecond)
{
    play();
    // With the checkpoint off, each hit sends the animal back to the start near the origin, which
    // the distance check in the loop relies on.
    object("/Checkpoint").setActive(false);
    eng::Object& hurdle = object("/Hurdle");
    const char* labels[] = {"Lifes: 2", "Lifes: 1", "Lifes: 0"};
    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        // Taken anew for each hit, as the lives run 3, 2, 1, 0 and the wait ends on any change
        // from this value.
        const float before = manager().totalLifes;
        ASSERT_TRUE(walkUntil([&] { return manager().totalLifes != before; }));
        EXPECT_EQ(manager().totalLifes, before - 1.0f);
        EXPECT_EQ(component<eng::Text>("/Canvas/Lifes").text, labels[hit]);
        EXPECT_LT(glm::length(object("/Tiger1").position()), 0.2f);
        EXPECT_FALSE(hurdle.activeSelf());
        // 0.9 s after the hit the hurdle is still gone; the ten frames further down make it 1.1 s,
        // just past the second.
        frames(45, kStep);
        EXPECT_FALSE(hurdle.activeSelf());
        frames(10, kStep);
        EXPECT_TRUE(hurdle.activeSelf());
    }
    EXPECT_EQ(logCount("Respaening-------"), 3u);

    // The lives are at zero now, so this fourth contact fails the level where the earlier ones
    // only cost a life.
    ASSERT_TRUE(walkUntil([&] { return manager().isGameOver; }));
    EXPECT_EQ(logCount("Level fialed By hurdle"), 1u);
    EXPECT_TRUE(object("/Canvas/LevelFailed").activeSelf());
    EXPECT_FALSE(object("/Tiger1").activeSelf());
    // Two seconds, twice the hurdle's usual absence: after the level has failed it doesn't come
    // back.
    frames(100, kStep);
    EXPECT_FALSE(hurdle.activeSelf());
    EXPECT_FALSE(logContains("routine")) << lastLog();
}

TEST_F(PlayerControllerTest, TheFinishCompletesTheLevelEvenWithLivesLost)
{
    // Both keys hold 7 before the level loads; completing it must raise totalLevels to 8.
    game::keys::CurrentLevel.write(store(), 7);
    game::keys::totalLevels.write(store(), 7);
    play(2);
    // Set by hand after loading, so the level is completed with fewer than the three lives it
    // starts with.
    manager().totalLifes = 1.0f;
    ASSERT_TRUE(walkUntil([&] { return manager().isGameOver; }));
    EXPECT_TRUE(object("/Canvas/LevelComplete").activeSelf());
    EXPECT_FALSE(object("/Canvas/LevelFailed").activeSelf());
    EXPECT_EQ(game::keys::UserCash.read(store()), 500);
    EXPECT_EQ(game::keys::totalLevels.read(store()), 8);
    EXPECT_EQ(logCount("TotalLevels = 7 Current Level = 7"), 1u);
    EXPECT_FALSE(object("/Tiger2").activeSelf());
}

TEST_F(PlayerControllerTest, ABrokenPositionBeforeTheFirstRecordReturnsToTheStartPose)
{
    play();
    const auto& pc = component<game::PlayerController>("/Tiger1");
    // Still zero after the 0.2 s of play(), which shows that no safe pose has been recorded and
    // the return below can't come from one.
    EXPECT_EQ(vec(pc, "tigerPos"), eng::Vec3(0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A single NaN coordinate is enough to count as broken, and one frame must repair it.
    object("/Tiger1").setPosition(eng::Vec3(nan, 0.0f, 0.0f));
    frames(1, kStep);
    EXPECT_EQ(object("/Tiger1").position(), eng::Vec3(0.0f));
    EXPECT_EQ(object("/Tiger1").rotation(), eng::identityQuat());
    frames(20, kStep);
    EXPECT_NEAR(glm::length(object("/Tiger1").position()), 0.0f, 0.05f);
}

TEST_F(PlayerControllerTest, ABrokenPositionReturnsToTheLastSafePoseAndNoneIsTakenInTheAir)
{
    play();
    // The condition never holds, so this simply walks for about 0.8 s, and false is the expected
    // result.
    ASSERT_FALSE(walkUntil([] { return false; }, 0.8f));
    // 1.5 s of standing still, long enough for a safe pose to be recorded at the resting place;
    // that is why the comparison can be exact.
    frames(75, kStep);
    const eng::Vec3 stood = object("/Tiger1").position();
    const auto& pc = component<game::PlayerController>("/Tiger1");
    EXPECT_EQ(vec(pc, "tigerPos"), stood);

    // A long fall: once the animal counts as in the air, no pose is taken.
    const auto& animal = component<game::CharacterControllerScript>("/Tiger1");
    object("/Tiger1").setPosition(eng::Vec3(0.0f, 500.0f, 0.0f));
    while (!animal.inAir) {
        frames(1, kStep);
    }
    // Read only once inAir is set: poses may still be taken in the frames between the lift and
    // that moment, so the resting place need not be the last safe one.
    const eng::Vec3 lastSafe = vec(pc, "tigerPos");
    frames(150, kStep);
    EXPECT_TRUE(animal.inAir);
    EXPECT_EQ(vec(pc, "tigerPos"), lastSafe);

    // This time the NaN is in y, and the return goes to the recorded pose instead of the start.
    object("/Tiger1").setPosition(eng::Vec3(0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f));
    frames(1, kStep);
    EXPECT_EQ(object("/Tiger1").position(), lastSafe);
}

TEST_F(PlayerControllerTest, SafePosesAreTakenInRealTime)
{
    play();
    // With game time stopped, the 60 frames below still pass 1.2 s of real time. A recorder
    // counting scaled time would never reach its next pose and tigerPos would stay at zero.
    engine->setTimeScale(0.0f);
    object("/Tiger1").setPosition(eng::Vec3(1.0f, 0.0f, 2.0f));
    frames(60, kStep);
    const auto& pc = component<game::PlayerController>("/Tiger1");
    EXPECT_EQ(vec(pc, "tigerPos"), eng::Vec3(1.0f, 0.0f, 2.0f));
}

} // namespace
} // namespace game_testing
