#include "engine/anim/Animator.h"
#include "engine/anim/PoseRig.h"

#include "engine/services/ServiceTest.h"

#include <cmath>

using namespace testing_support;
using State = eng::PoseRig::State;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A four-legged figure: legs hang from their hips, the tail and the head from their roots.
constexpr const char* kFigure = R"({"objects": [
  {"name": "Cat", "components": [{"type": "Animator"}, {"type": "PoseRig"}], "children": [
    {"name": "LegFrontLeft", "position": [-0.2, 0.6, 0.5], "children": [{"name": "Limb"}]},
    {"name": "LegFrontRight", "position": [0.2, 0.6, 0.5], "children": [{"name": "Limb"}]},
    {"name": "LegBackLeft", "position": [-0.2, 0.6, -0.5], "children": [{"name": "Limb"}]},
    {"name": "LegBackRight", "position": [0.2, 0.6, -0.5], "children": [{"name": "Limb"}]},
    {"name": "Tail", "position": [0, 1, -0.8], "rotation": [-25, 0, 0], "children": [{"name": "TailBase"}]},
    {"name": "Head", "position": [0, 1.1, 0.8], "children": [{"name": "Skull"}]},
    {"name": "Body"}]}]})";

class ServicePoseRig : public ServiceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadJson(kFigure));
        frames(1);
    }
    eng::PoseRig& rig() { return component<eng::PoseRig>("/Cat"); }
    eng::Animator& anim() { return component<eng::Animator>("/Cat"); }

    // Runs frames moving the figure forward at `speed` m/s (and up at `climb`), with the animator
    // told the same speed as the run levels tell theirs.
    void run(int n, float speed, float climb = 0.0f)
    {
        for (int i = 0; i < n; ++i) {
            eng::Object& cat = at("/Cat");
            cat.setPosition(cat.position() + eng::Vec3(0.0f, climb, speed) * kDt);
            anim().setFloat("speed", speed);
            anim().setFloat("vertical", speed > 0.0f ? 1.0f : 0.0f);
            frames(1, kDt);
        }
    }

    // A part's turn from its rest, in degrees, -180 ... 180.
    float pitch(const std::string& path, float restPitch = 0.0f)
    {
        float p = at(path).localEulerAngles().x - restPitch;
        p = std::fmod(p + 540.0f, 360.0f) - 180.0f;
        return p;
    }
};

TEST_F(ServicePoseRig, LegsStrideInDiagonalPairsWithTheGroundCovered)
{
    EXPECT_EQ(rig().state(), State::Idle);
    run(60, 4.0f);
    EXPECT_EQ(rig().state(), State::Walk);
    EXPECT_NEAR(rig().gaitSpeed(), 4.0f, 1e-3f);
    // Diagonal legs swing together, the two of a pair opposite each other.
    float widest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        run(1, 4.0f);
        const float fl = pitch("/Cat/LegFrontLeft");
        EXPECT_NEAR(fl, pitch("/Cat/LegBackRight"), 0.5f);
        EXPECT_NEAR(fl, -pitch("/Cat/LegFrontRight"), 0.5f);
        widest = std::max(widest, std::fabs(fl - pitch("/Cat/LegFrontRight")));
    }
    EXPECT_GT(widest, 40.0f) << "the legs open apart in the stride";

    // One stride per strideLength of ground: a third of a second at 4 m/s is 0.74 of a 1.8 m stride.
    const float before = rig().phase();
    run(20, 4.0f);
    EXPECT_NEAR(std::fmod(rig().phase() - before + 1.0f, 1.0f), 4.0f * 20 * kDt / 1.8f, 0.02f);

    // Faster gaits by the animator's speed.
    run(10, 6.5f);
    EXPECT_EQ(rig().state(), State::Run);
    run(10, 8.0f);
    EXPECT_EQ(rig().state(), State::Sprint);

    // Standing still the legs come back under the body.
    run(40, 0.0f);
    EXPECT_EQ(rig().state(), State::Idle);
    EXPECT_NEAR(pitch("/Cat/LegFrontLeft"), 0.0f, 0.5f);
}

TEST_F(ServicePoseRig, JumpAirAndLandingPoses)
{
    run(30, 4.0f);
    run(10, 4.0f, 4.0f);
    EXPECT_EQ(rig().state(), State::Jump);
    EXPECT_LT(pitch("/Cat/LegFrontLeft"), -30.0f) << "front legs reach forward";
    EXPECT_GT(pitch("/Cat/LegBackLeft"), 30.0f) << "back legs push back";
    EXPECT_GT(pitch("/Cat/Tail", 335.0f), 10.0f) << "the tail lifts";
    run(10, 4.0f, -4.0f);
    EXPECT_EQ(rig().state(), State::Air);
    run(1, 4.0f);
    EXPECT_EQ(rig().state(), State::Land);
    run(20, 4.0f);
    EXPECT_EQ(rig().state(), State::Walk);

    // The animator's in-the-air flag holds the air pose on a level path.
    anim().setBool("OnAir", true);
    run(15, 4.0f);
    EXPECT_EQ(rig().state(), State::Air);
    anim().setBool("OnAir", false);
    run(1, 4.0f);
    EXPECT_EQ(rig().state(), State::Land);
}

TEST_F(ServicePoseRig, ARespawnIsNoStrideAndWalkRunBoolsDriveOtherFigures)
{
    run(10, 4.0f);
    const float phase = rig().phase();
    at("/Cat").setPosition(eng::Vec3(50.0f, 0.0f, 50.0f));
    frames(1, kDt);
    EXPECT_NEAR(rig().phase(), phase + 0.5f * 4.0f * kDt / 1.8f, 0.01f) << "only the animator's own speed moves it";

    // A figure that says walking and running with bools, as the keyboard character does.
    rig().speedParameter.clear();
    rig().walkParameter = "isWalking";
    rig().runParameter = "isRunning";
    frames(1, kDt);
    EXPECT_EQ(rig().state(), State::Idle);
    anim().setBool("isWalking", true);
    frames(2, kDt);
    EXPECT_EQ(rig().state(), State::Walk);
    anim().setBool("isRunning", true);
    frames(2, kDt);
    EXPECT_EQ(rig().state(), State::Run);
    EXPECT_EQ(std::string(eng::PoseRig::stateName(rig().state())), "Run");
}

} // namespace
