#include "engine/physicsbridge/BridgeFixture.h"

#include <cmath>
#include <cstring>

using namespace testing_support;
using eng::Vec3;
using Lines = std::vector<std::string>;

namespace {

class CharacterCourse : public PhysicsBridgeTest {
protected:
    CharacterCourse() { EXPECT_TRUE(engine->loadSceneNow("BridgeCourse")); }
    eng::Object& hero() { return at("/Hero"); }
    eng::CharacterController& controller() { return *hero().getComponent<eng::CharacterController>(); }
};

TEST_F(CharacterCourse, WalksUpTheRampOntoTheDeckAndStopsAtTheWall)
{
    const float dt = 1.0f / 60.0f;
    bool groundedOnFlat = false;
    int rampSamples = 0;
    for (int i = 0; i < 300; ++i) {
        frames(1, dt);
        const Vec3 p = hero().position();
        if (p.z > 1.0f && p.z < 3.0f) {
            groundedOnFlat = groundedOnFlat || controller().isGrounded();
            EXPECT_NEAR(controller().velocity().z, 4.0f, 1e-3f);
            EXPECT_NEAR(p.y, 0.0f, 0.03f);
        }
        if (p.z > 5.5f && p.z < 10.5f) { // on the ramp: 2 m up over 6 m
            ++rampSamples;
            EXPECT_TRUE(controller().isGrounded()) << p.z;
            EXPECT_NEAR(p.y, (p.z - 5.0f) / 3.0f, 0.1f) << p.z;
        }
        EXPECT_LT(p.z, 15.0f - 0.5f); // never into the wall
    }
    EXPECT_TRUE(groundedOnFlat);
    EXPECT_GT(rampSamples, 50);
    const Vec3 end = hero().position();
    EXPECT_NEAR(end.z, 15.0f - 0.5f - 0.02f, 0.01f); // a skin width off the wall
    EXPECT_NEAR(end.y, 2.0f, 0.03f);
    EXPECT_TRUE(controller().isGrounded());
    EXPECT_TRUE(eng::hasFlag(controller().collisionFlags(), eng::CollisionFlags::Sides));
    EXPECT_NEAR(controller().velocity().z, 0.0f, 1e-3f);

    // The trigger over the top of the ramp saw the capsule pass through.
    Lines passes;
    for (const std::string& line : take()) {
        if (line.find(":stay:") == std::string::npos) {
            passes.push_back(line);
        }
    }
    EXPECT_EQ(passes, (Lines{"Hero:enter:Finish", "Finish:enter:Hero", "Hero:exit:Finish", "Finish:exit:Hero"}));
}

TEST_F(CharacterCourse, WritingThePositionTeleportsTheCapsule)
{
    frames(30, 1.0f / 60.0f);
    hero().setPosition(Vec3(0, 2.5f, 13.0f)); // into the trigger, above the deck
    steps(1); // the step moves the capsule there before the world looks for overlaps
    EXPECT_EQ(take(), (Lines{"Hero:enter:Finish", "Finish:enter:Hero"}));
    EXPECT_FALSE(controller().isGrounded()); // until a move finds ground
    const Vec3 before = hero().position();
    controller().move(Vec3(0, -0.6f, 0));
    EXPECT_TRUE(controller().isGrounded());
    EXPECT_NEAR(hero().position().y, 2.0f, 0.03f);
    EXPECT_NEAR(hero().position().z, before.z, 1e-5f);

    hero().setPosition(Vec3(0, 0, -3)); // and straight from code to a move, without a step
    const eng::CollisionFlags flags = controller().move(Vec3(0, -0.1f, 0.5f));
    EXPECT_TRUE(eng::hasFlag(flags, eng::CollisionFlags::Below));
    EXPECT_NEAR(hero().position().z, -2.5f, 1e-4f);
}

// Every object's pose after each frame.
std::vector<float> runCourse(eng::Engine& engine, int frameCount)
{
    std::vector<float> poses;
    for (int i = 0; i < frameCount; ++i) {
        engine.frame(1.0f / 60.0f);
        engine.scene().visit([&](eng::Object& o) {
            const Vec3 p = o.position();
            const eng::Quat q = o.rotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
            return true;
        });
    }
    return poses;
}

TEST_F(CharacterCourse, TheSameSceneRunsTheSameBitForBit)
{
    const Vec3 crateStart = at("/Crate1").position();
    const std::vector<float> first = runCourse(*engine, 240);
    EXPECT_LT(at("/Crate1").position().y, crateStart.y - 2.0f); // things did move
    EXPECT_GT(hero().position().z, 10.0f);

    freshEngine();
    ASSERT_TRUE(engine->loadSceneNow("BridgeCourse"));
    const std::vector<float> second = runCourse(*engine, 240);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

} // namespace
