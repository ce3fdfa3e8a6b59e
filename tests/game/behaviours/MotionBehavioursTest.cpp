/*
 * Runs the motion behaviours on a small scene and compares positions, rotations and a texture
 * offset with rate multiplied by elapsed time. SetUp loads the scene before each test; the test
 * then steps the engine by whole frames, presses script buttons through their operations and reads
 * the result back from the scene objects. Start-up changes such as the rotor's rate show only
 * after the first frame, so a test that needs a baseline runs at least one frame before taking it.
 */
#include "game/behaviours/BehaviourFixture.h"

#include "engine/visual/MeshRenderer.h"
#include "game/behaviours/movecube.h"
#include "game/behaviours/rotarRotation.h"
#include "game/behaviours/waypoint.h"

namespace game_testing {
namespace {

// Motion.json: one object for each motion behaviour.
class MotionBehavioursTest : public BehaviourTest {
protected:
    void SetUp() override { loadFile("Motion.json"); }

    eng::Quat rotationOf(const std::string& path) const { return object(path).rotation(); }
    eng::Vec2 guideOffset() const { return component<eng::MeshRenderer>("/Guide").textureOffset; }
};

TEST_F(MotionBehavioursTest, EachSpinsAboutItsAxisAtItsRate)
{
    // The rotor's rate changes from 10 to 1280 during its first frame, so the starting rotations
    // are recorded only after that.
    frames(1);
    struct Spin {
        const char* path;
        eng::Vec3 axis;   // degrees per second, in the frame below
        bool world;
    };
    const Spin spins[] = {
        {"/Turntable", eng::Vec3(0, 30, 0), false},
        {"/WorldSpinner", eng::Vec3(0, 50, 0), true},
        {"/SelfSpinner", eng::Vec3(0, 90, 0), false},
        {"/Rotor", eng::Vec3(0, 0, 1280), false},
        {"/ButtonSpinner", eng::Vec3(0, 0, 1000), false},
        {"/Wheels/FR", eng::Vec3(1000, 0, 0), false},
        {"/Wheels/RL", eng::Vec3(1000, 0, 0), false},
    };
    std::vector<eng::Quat> before;
    for (const Spin& s : spins) {
        before.push_back(rotationOf(s.path));
    }
    // Six frames are 0.1 s at 60 frames a second, so the turntable should turn 3 degrees and the
    // rotor 128.
    const int n = 6;
    frames(n);
    const float seconds = n * kFrame;
    for (size_t i = 0; i < std::size(spins); ++i) {
        const Spin& s = spins[i];
        SCOPED_TRACE(s.path);
        const float degrees = glm::length(s.axis) * seconds;
        const eng::Quat turn = glm::angleAxis(degrees * eng::kDegToRad, glm::normalize(s.axis));
        // Multiplying on the left turns about the world's axis, on the right about the object's
        // own axis; swapping them would matter for an object that starts tilted.
        const eng::Quat expected = s.world ? turn * before[i] : before[i] * turn;
        EXPECT_LT(degreesBetween(rotationOf(s.path), expected), 0.05f);
    }
}

TEST_F(MotionBehavioursTest, TheRotorSpinsAtItsOwnRateWhateverTheSceneSets)
{
    // Before the first frame the field still holds the scene's 10; the script then overwrites it
    // with 1280.
    EXPECT_EQ(component<game::rotarRotation>("/Rotor").speed, 10.0f);
    frames(1);
    EXPECT_EQ(component<game::rotarRotation>("/Rotor").speed, 1280.0f);
    const eng::Vec3 at = object("/Rotor").position();
    const eng::Vec3 axis = object("/Rotor").forward();
    const eng::Quat before = rotationOf("/Rotor");
    frames(1);
    // One frame turns it 1280 / 60 = 21.3 degrees. degreesBetween cannot report more than 180, so
    // a longer run could not be measured this way.
    EXPECT_NEAR(degreesBetween(rotationOf("/Rotor"), before), 1280.0f * kFrame, 0.05f);
    EXPECT_NEAR(glm::distance(object("/Rotor").position(), at), 0.0f, 1e-5f) << "it turns about its own position";
    EXPECT_NEAR(glm::dot(object("/Rotor").forward(), axis), 1.0f, 1e-5f) << "about its forward axis";
}

TEST_F(MotionBehavioursTest, TheMoverGoesFiveUnitsASecondWhileItsButtonIsHeld)
{
    frames(1);
    auto& mover = component<game::movecube>("/Mover");
    frames(10);
    EXPECT_NEAR(glm::length(object("/Mover").position()), 0.0f, 1e-6f);
    engine->callOperation(mover, "forwarddownclick");
    // Thirty frames are half a second, and 5 units a second gives 2.5.
    frames(30);
    EXPECT_NEAR(object("/Mover").position().x, 2.5f, 1e-3f) << "its forward is +x";
    engine->callOperation(mover, "forwardupclick");
    frames(30);
    EXPECT_NEAR(object("/Mover").position().x, 2.5f, 1e-3f);
}

TEST_F(MotionBehavioursTest, TheAxisLockKeepsXAtZeroWhileYAndZMove)
{
    frames(1);
    EXPECT_FLOAT_EQ(object("/Locked").position().x, 0.0f);
    component<game::movecube>("/Locked").forwarddownclick(); // forward is (0.71, 0, 0.71)
    frames(60);
    const eng::Vec3 p = object("/Locked").position();
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    // After one second the diagonal heading gives 5 × 0.707 = 3.54 along z; without the lock x
    // would have gained as much.
    EXPECT_NEAR(p.z, 5.0f * std::sqrt(0.5f), 0.05f);
}

TEST_F(MotionBehavioursTest, TheWalkerGoesFromWaypointToWaypointWithoutPassingThem)
{
    frames(1); // at A, its current waypoint: it picks the other one, B, 10 away
    EXPECT_EQ(number(component<game::waypoint>("/Walker"), "current"), 1);
    frames(30);
    EXPECT_NEAR(object("/Walker").position().z, 5.0f, 0.2f);
    EXPECT_NEAR(glm::dot(object("/Walker").forward(), eng::axis::forward), 1.0f, 1e-4f) << "it faces its way";
    // The position is sampled after each frame because an overshoot corrected on the next frame
    // would not show in the final position. About 30 of the 40 frames finish the way to B, and the
    // rest go back towards A.
    float farthest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        farthest = std::max(farthest, object("/Walker").position().z);
    }
    EXPECT_FLOAT_EQ(farthest, 10.0f);
    EXPECT_EQ(number(component<game::waypoint>("/Walker"), "current"), 0) << "and turns back to A";
    EXPECT_LT(object("/Walker").position().z, 10.0f);
}

TEST_F(MotionBehavioursTest, TheGuideScrollsHalfATextureASecondBackwards)
{
    frames(30);
    // The expected offset comes from the engine's clock rather than the frame count, so time
    // already on the clock is included. The next check rules out a pass with a clock that never
    // moved: half a second gives about -0.25.
    EXPECT_NEAR(guideOffset().x, -0.5f * static_cast<float>(engine->clock().time), 1e-5f);
    EXPECT_LT(guideOffset().x, -0.2f);
    EXPECT_EQ(guideOffset().y, 0.0f);
}

TEST_F(MotionBehavioursTest, EverythingStopsWhenTheGameIsStopped)
{
    frames(2);
    component<game::movecube>("/Mover").forwarddownclick();
    const char* paths[] = {"/Turntable", "/WorldSpinner", "/SelfSpinner", "/Rotor", "/ButtonSpinner",
                           "/Wheels/FR", "/Wheels/FL", "/Wheels/RR", "/Wheels/RL", "/Mover", "/Walker", "/Locked"};
    engine->setTimeScale(0.0f);
    // One frame runs at scale zero before the baseline is taken, so whatever that frame still
    // moves is not counted as motion.
    frames(1);
    std::vector<eng::Quat> rotations;
    std::vector<eng::Vec3> positions;
    for (const char* p : paths) {
        rotations.push_back(rotationOf(p));
        positions.push_back(object(p).position());
    }
    const eng::Vec2 offset = guideOffset();
    frames(60);
    for (size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(degreesBetween(rotationOf(paths[i]), rotations[i]), 0.0f);
        EXPECT_EQ(object(paths[i]).position(), positions[i]);
    }
    EXPECT_EQ(guideOffset(), offset);
}

} // namespace
} // namespace game_testing
