/*
 * Checks the keyboard character by holding keys, stepping frames and reading the body's velocity
 * and the animator's parameters. SetUp loads the scene and runs one frame, so the character has
 * started before a test touches it. Keys stay down until released, which lets a test hold several
 * at once and makes releaseAll necessary between cases.
 */
#include "game/behaviours/BehaviourFixture.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"

#include <initializer_list>

namespace game_testing {
namespace {

using eng::Key;

// The floating character of KeyboardCharacter.json: 100 kg, no drag, no gravity, so one frame's
// impulses show as its change of velocity (impulse / 100).
class ControllerTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        loadFile("KeyboardCharacter.json");
        frames(1);
    }

    eng::Rigidbody& body() const { return component<eng::Rigidbody>("/Player"); }
    eng::Animator& anim() const { return component<eng::Animator>("/Player"); }

    void hold(std::initializer_list<Key> keys)
    {
        for (Key k : keys) {
            input().setKey(k, true);
        }
    }
    void releaseAll()
    {
        // Lists the keys these tests press; a new case using another key must add it here, or it
        // stays held into the next case.
        for (Key k : {Key::W, Key::R, Key::A, Key::G, Key::D, Key::Space, Key::LeftArrow, Key::RightArrow}) {
            input().setKey(k, false);
        }
    }
    // The impulse the frame gave, from the change of momentum.
    float frameImpulse()
    {
        const eng::Vec3 before = body().velocity();
        frames(1);
        return glm::length(body().velocity() - before) * body().mass;
    }
};

TEST_F(ControllerTest, EachKeyBranchSetsItsAnimationAndImpulses)
{
    struct Case {
        const char* name;
        // The key lists live as long as the table; a Case copied out to outlive it would refer to
        // keys that are gone.
        std::initializer_list<Key> keys;
        int condition;
        bool walking, running;
        float impulse;
    };
    // Before each case the animator holds condition 9 and both bools set, so "unchanged" shows.
    const Case cases[] = {
        {"walk", {Key::W}, 1, true, false, 100},
        {"walk left", {Key::W, Key::LeftArrow}, 6, true, false, 200},
        {"walk right", {Key::W, Key::RightArrow}, 7, true, false, 200},
        {"walk both arrows", {Key::W, Key::LeftArrow, Key::RightArrow}, 7, true, false, 300},
        {"run", {Key::R}, 3, true, true, 1000},
        {"run left", {Key::R, Key::LeftArrow}, 4, true, true, 2000},
        {"run right", {Key::R, Key::RightArrow}, 5, true, true, 2000},
        {"walk and run keys walk", {Key::W, Key::R}, 1, true, false, 100},
        {"space stops the animations even with W", {Key::Space, Key::W}, 9, false, false, 0},
        {"A", {Key::A}, 0, true, true, 0},
        {"G", {Key::G}, 8, true, true, 0},
        {"no key", {}, 9, true, true, 0},
    };
    // W gives 100 and R 1000, and each arrow adds the same again, so W with both arrows gives 300.
    // With both arrows down the right one sets the condition.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseAll();
        // This frame registers the release, so a key used in two cases in a row counts as newly
        // pressed. Velocity and animator are reset only after it.
        frames(1);
        body().setVelocity(eng::Vec3(0.0f));
        anim().setInteger("condition", 9);
        anim().setBool("isWalking", true);
        anim().setBool("isRunning", true);
        hold(c.keys);
        EXPECT_NEAR(frameImpulse(), c.impulse, 1e-2f);
        EXPECT_EQ(anim().getInteger("condition"), c.condition);
        EXPECT_EQ(anim().getBool("isWalking"), c.walking);
        EXPECT_EQ(anim().getBool("isRunning"), c.running);
    }
}

TEST_F(ControllerTest, SpaceStopsTheWalkForOneFrameThenWWalksAgain)
{
    hold({Key::W, Key::Space});
    frames(1);
    EXPECT_FALSE(anim().getBool("isWalking"));
    // Space acts only on the frame it goes down; it is still held here, yet W takes over again.
    frames(1);
    EXPECT_TRUE(anim().getBool("isWalking"));
}

TEST_F(ControllerTest, ReleasedKeysKeepTheMomentumAndTheAnimation)
{
    hold({Key::W});
    frames(1);
    releaseAll();
    const eng::Vec3 moving = body().velocity();
    frames(30);
    // With no drag or gravity, nothing slows the body in these thirty frames.
    EXPECT_NEAR(glm::distance(body().velocity(), moving), 0.0f, 1e-3f);
    EXPECT_EQ(anim().getInteger("condition"), 1);
    EXPECT_TRUE(anim().getBool("isWalking"));
}

TEST_F(ControllerTest, StandsUprightOnItsFirstFrameAndTurnsEightyDegreesASecond)
{
    const eng::Vec3 upright = object("/Player").eulerAngles();
    EXPECT_NEAR(upright.x, 0.0f, 1e-3f);
    EXPECT_NEAR(upright.y, 0.0f, 1e-3f);
    EXPECT_NEAR(upright.z, 0.0f, 1e-3f);
    hold({Key::D}); // "Horizontal" +1, and no branch of its own
    frames(30);
    EXPECT_NEAR(object("/Player").eulerAngles().y, 40.0f, 1e-2f);
    // Half a second at 80 degrees a second gave 40; thirty longer frames are a full second and add
    // 80. The turn thus follows time, not the number of frames.
    frames(30, 1.0f / 30.0f);
    EXPECT_NEAR(object("/Player").eulerAngles().y, 120.0f, 1e-2f);
}

TEST_F(ControllerTest, ThePushFollowsTheFacing)
{
    hold({Key::D});
    frames(60); // faces yaw 80
    releaseAll();
    // The turn must end and the old velocity be cleared first, so that the velocity measured comes
    // from a single push of 100 / 100 = 1 unit per second.
    frames(1);
    body().setVelocity(eng::Vec3(0.0f));
    hold({Key::W});
    frames(1);
    const eng::Vec3 v = body().velocity();
    EXPECT_NEAR(glm::length(v), 1.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), object("/Player").forward()), 1.0f, 1e-4f);
    // At yaw 80 the sideways part of the push is sin 80° = 0.985.
    EXPECT_NEAR(v.x, std::sin(80.0f * eng::kDegToRad), 1e-3f);
}

} // namespace
} // namespace game_testing
