/*
 * Drives the player's animal through touch axes and buttons and measures how it walks, sprints,
 * jumps, falls, turns and tilts. A test calls open() first, sets the stick or buttons, then steps
 * time in fixed 0.02 s frames and compares distances, angles and animator parameters with
 * hand-worked values. Inputs stay as set until changed, so a held stick acts through all the
 * frames that follow. Script state such as the current speed is read by field name.
 */
#include "game/runlevels/GameFixture.h"

#include "engine/anim/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Button.h"
#include "game/character/CharacterControllerScript.h"
#include "game/runlevels/SavedKeys.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game_testing {
namespace {

class CharacterControllerScriptTest : public GameTest {
protected:
    // Fifty steps make one second, and the frame counts in the tests rest on this.
    static constexpr float kStep = 0.02f;

    // Loads a scene whose animal is at `path` and lets it settle on the ground.
    void open(const std::string& scene, const std::string& path)
    {
        path_ = path;
        load(scene);
        // Level7 alone gets its objective dialogue dismissed, before the settling frames run.
        if (scene == "Level7") {
            component<eng::Button>("/Canvas/ObjectiveDlg/Ok").click();
        }
        frames(10, kStep);
    }
    eng::Object& animalObject() const { return object(path_); }
    game::CharacterControllerScript& animal() const { return component<game::CharacterControllerScript>(path_); }
    eng::Animator& animator() const { return component<eng::Animator>(path_); }
    bool grounded() const { return component<eng::CharacterController>(path_).isGrounded(); }
    // This is the script's eased speed, which can differ from the actual motion: it stays above
    // zero while the animal stands still.
    float speed() const { return static_cast<float>(number(animal(), "speed")); }
    // Sets both axes, so leaving out the horizontal value also stops any turning.
    void stick(float vertical, float horizontal = 0.0f) const
    {
        input().setTouchAxis("Vertical", vertical);
        input().setTouchAxis("Horizontal", horizontal);
    }
    // World distance covered along +z in `seconds`.
    float advance(float seconds)
    {
        const float from = animalObject().position().z;
        seconds_(seconds);
        return animalObject().position().z - from;
    }
    // Rounds rather than truncates, so that 0.58 s stays 29 steps even if the float division falls
    // just short.
    void seconds_(float s) { frames(static_cast<int>(std::lround(s / kStep)), kStep); }

    std::string path_;
};

TEST_F(CharacterControllerScriptTest, SprintTakesTheAnimalFromWalkToRunInFourTenthsOfASecond)
{
    open("Level7", "/Tiger1");
    object("/Checkpoint").setActive(false);
    object("/Hurdle").setActive(false);
    EXPECT_EQ(speed(), 4.0f);

    stick(1.0f);
    input().setTouchButton("Sprint", true);
    // Speed changes by 10 units per second each second: 0.2 s adds 2 to the walking speed of 4,
    // and 0.4 s reaches 8.
    seconds_(0.2f);
    EXPECT_NEAR(speed(), 6.0f, 1e-3f);
    seconds_(0.2f);
    EXPECT_NEAR(speed(), 8.0f, 1e-4f);
    EXPECT_NEAR(advance(1.0f), 8.0f, 0.05f);
    EXPECT_EQ(speed(), 8.0f);

    input().setTouchButton("Sprint", false);
    seconds_(0.4f);
    EXPECT_NEAR(speed(), 4.0f, 1e-4f);
    EXPECT_NEAR(advance(1.0f), 4.0f, 0.05f);
    EXPECT_NEAR(animalObject().position().y, 0.0f, 0.05f);
    EXPECT_NEAR(animalObject().position().x, 0.0f, 1e-3f);
}

TEST_F(CharacterControllerScriptTest, ReleasingTheStickStopsAtOnceWhileSpeedEasesBack)
{
    open("Level7", "/Tiger1");
    object("/Checkpoint").setActive(false);
    stick(1.0f);
    input().setTouchButton("Sprint", true);
    seconds_(0.6f);
    ASSERT_EQ(speed(), 8.0f);

    stick(0.0f);
    input().setTouchButton("Sprint", false);
    // This advance runs one frame and the next line nine more, 0.2 s in all, so the speed has
    // eased from 8 to 6 while the animal has not moved.
    EXPECT_NEAR(advance(kStep), 0.0f, 1e-4f);
    seconds_(0.18f);
    EXPECT_NEAR(speed(), 6.0f, 1e-3f);
    EXPECT_NEAR(advance(1.0f), 0.0f, 1e-4f);
    EXPECT_EQ(speed(), 4.0f);
}

TEST_F(CharacterControllerScriptTest, SprintAndJumpAreIgnoredWithTheStickPulledBack)
{
    open("Level7", "/Tiger1");
    stick(-1.0f);
    input().setTouchButton("Sprint", true);
    input().setTouchButton("Jump", true);
    const float standing = animalObject().position().y;
    float highest = standing;
    const float from = animalObject().position().z;
    // Height is sampled on each of the 50 frames, because a small hop could be over before the
    // end.
    for (int i = 0; i < 50; ++i) {
        frames(1, kStep);
        highest = std::max(highest, animalObject().position().y);
    }
    EXPECT_NEAR(animalObject().position().z - from, -4.0f, 0.05f);
    EXPECT_EQ(speed(), 4.0f);
    EXPECT_LT(highest - standing, 0.01f);
    EXPECT_FALSE(animator().getTrigger("jumpT"));
    EXPECT_FALSE(std::get<bool>(field(animal(), "sprinting")));
}

TEST_F(CharacterControllerScriptTest, AJumpRisesByJumpSpeedAndAShortFlightNeverCountsAsInTheAir)
{
    open("Level7", "/Tiger1");
    input().setTouchButton("Jump", true);
    // One frame with the button down is enough to start the jump; it is then released so that
    // landing does not start another.
    frames(1, kStep);
    input().setTouchButton("Jump", false);
    EXPECT_TRUE(animator().getTrigger("jumpT"));

    float highest = 0.0f;
    int airborne = 0;
    for (int i = 0; i < 100; ++i) {
        frames(1, kStep);
        highest = std::max(highest, animalObject().position().y);
        airborne += grounded() ? 0 : 1;
        EXPECT_FALSE(animal().inAir);
    }
    // 8² / (2 · 20) = 1.6 m, in about 0.8 s of flight.
    EXPECT_NEAR(highest, 1.6f, 0.1f);
    // Rising and falling take 2 × 8 / 20 = 0.8 s, or 40 frames; the tolerance allows four either
    // way.
    EXPECT_NEAR(airborne * kStep, 0.8f, 0.08f);
    EXPECT_TRUE(grounded());
}

TEST_F(CharacterControllerScriptTest, OffALedgeTheAnimalKeepsItsSpeedFallsAndIsInTheAirAfterASecond)
{
    open("Ledge", "/Tiger");
    stick(1.0f);
    while (grounded()) {
        frames(1, kStep);
        // The position limit ends the loop if the animal never leaves the ledge.
        ASSERT_LT(animalObject().position().z, 5.0f);
    }
    // No steering in the air: letting go changes nothing.
    stick(0.0f, 1.0f);
    const eng::Vec3 left = animalObject().position();
    // Steps one frame and returns the downward speed over it, so each call also adds a frame to
    // the fall.
    const auto fallSpeed = [this] {
        const float y = animalObject().position().y;
        frames(1, kStep);
        return (y - animalObject().position().y) / kStep;
    };
    seconds_(0.3f);
    const float early = fallSpeed();
    seconds_(0.58f);
    const float late = fallSpeed();
    // The two samples are frames 16 and 46 of the fall, 30 frames or 0.6 s apart, so their
    // difference over 0.6 is the gravity of 20.
    EXPECT_NEAR((late - early) / 0.6f, 20.0f, 0.01f);
    // At 46 frames, 0.92 s, the fall is still too short to count; ten more make 1.12 s, and the
    // flag is set. The animator is checked one frame later.
    EXPECT_FALSE(animal().inAir);
    EXPECT_FALSE(animator().getBool("OnAir"));
    seconds_(0.2f);
    EXPECT_TRUE(animal().inAir);
    frames(1, kStep);
    EXPECT_TRUE(animator().getBool("OnAir"));

    const eng::Vec3 now = animalObject().position();
    // The fall lasts 15 + 1 + 29 + 1 + 10 + 1 = 57 frames, and the walking speed of 4 carries it
    // 4.56 units.
    EXPECT_NEAR(now.z - left.z, 4.0f * 57 * kStep, 0.01f);
    EXPECT_NEAR(now.x, left.x, 1e-4f);
    // The stick still turns the animal; with nothing under its eyes it does not tilt.
    EXPECT_GT(animalObject().eulerAngles().y, 90.0f);
    EXPECT_NEAR(glm::length(animalObject().up() - eng::axis::up), 0.0f, 1e-4f);
}

TEST_F(CharacterControllerScriptTest, TheHorizontalStickTurnsNinetyDegreesPerSecond)
{
    open("Level7", "/Tiger1");
    stick(0.0f, 1.0f);
    seconds_(1.0f);
    EXPECT_NEAR(animalObject().eulerAngles().y, 90.0f, 0.5f);
    stick(0.0f, -0.5f);
    seconds_(1.0f);
    // Half the stick for a second turns back 45 of the 90 degrees.
    EXPECT_NEAR(animalObject().eulerAngles().y, 45.0f, 0.5f);
    EXPECT_NEAR(glm::length(animalObject().up() - eng::axis::up), 0.0f, 1e-3f);
}

TEST_F(CharacterControllerScriptTest, TheAnimalTiltsToTheSurfaceUnderItsEyes)
{
    open("Slope", "/Tiger");
    const eng::Vec3 normal = object("/Ramp").up();
    seconds_(2.0f);
    // Rounding can push the dot product just over 1, where acos would give NaN, hence the clamp.
    const float angle = std::acos(std::min(1.0f, glm::dot(animalObject().up(), normal))) * eng::kRadToDeg;
    EXPECT_LT(angle, 0.5f);
    EXPECT_TRUE(grounded());
}

TEST_F(CharacterControllerScriptTest, TheAnimatorGetsTheStickSpeedAndStateParameters)
{
    open("Level7", "/Tiger1");
    object("/Checkpoint").setActive(false);
    // Set beforehand so that the later check shows the script clearing it.
    animator().setBool("Attack", true);
    stick(1.0f, 0.5f);
    seconds_(1.0f);
    EXPECT_NEAR(animator().getFloat("vertical"), 1.0f, 0.01f);
    EXPECT_NEAR(animator().getFloat("horizontal"), 0.5f, 0.01f);
    EXPECT_NEAR(animator().getFloat("speed"), 4.0f, 0.05f);
    EXPECT_FALSE(animator().getBool("Attack"));
    EXPECT_FALSE(animator().getBool("OnAir"));
    EXPECT_FALSE(animator().getBool("Revive"));
    animal().OnRevive();
    EXPECT_TRUE(animator().getBool("Revive"));
}

} // namespace
} // namespace game_testing
