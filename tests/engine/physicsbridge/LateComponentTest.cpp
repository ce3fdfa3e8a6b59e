/*
 * Runs a behaviour on an object that lacks a component it reads, adds that component later and
 * checks that the behaviour takes it up. Each test first pins down what happens without it, so the
 * change can only come from the addition.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PoseRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/WalkingCharacter.h"
#include "engine/store/Store.h"
#include "engine/ui/ServiceTypes.h"

using namespace testing_support;
using eng::Vec3;

namespace {

// Components that a behaviour reads from its object, added after the behaviour already ran without them.
class LateComponents : public PhysicsBridgeTest {
protected:
    // Runs once, before the first test of the suite, so the service types are registered before
    // any engine here is made.
    static void SetUpTestSuite() { eng::registerServiceTypes(); }
};

TEST_F(LateComponents, WalkerTakesUpAControllerAndAnAnimatorAddedLater)
{
    eng::Object& floor = make("Floor", Vec3(0, -0.5f, 0));
    floor.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
    eng::Object& walker = make("Walker", Vec3(0, 0, 0));
    walker.addComponent<eng::WalkingCharacter>();
    engine->store().setFloat("JoyStickValX", 0.0f);
    engine->store().setFloat("JoyStickValY", 1.0f);
    steps(10);
    EXPECT_EQ(walker.position(), Vec3(0, 0, 0)) << "no controller: it stands";

    walker.addComponent<eng::CharacterController>();
    // Half a second at 3 units per second is about 1.5, well past the 1.0 checked below.
    steps(25);
    const float walked = walker.position().z;
    EXPECT_GT(walked, 1.0f);

    eng::Animator& animator = walker.addComponent<eng::Animator>();
    steps(5);
    EXPECT_FLOAT_EQ(animator.getFloat("Forward"), 1.0f);
    EXPECT_TRUE(animator.getBool("OnGround"));
    EXPECT_GT(walker.position().z, walked);
}

TEST_F(LateComponents, PoseRigTakesItsGaitFromAnAnimatorAddedLater)
{
    eng::Object& cat = make("Cat", Vec3(0, 0, 0));
    eng::PoseRig& rig = cat.addComponent<eng::PoseRig>();
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 30; ++i) {
        // Moving 2 * dt each frame makes a speed of 2 units per second, which the rig has to find
        // from the positions alone.
        cat.setPosition(cat.position() + Vec3(0, 0, 2.0f * dt));
        frames(1, dt);
    }
    EXPECT_NEAR(rig.gaitSpeed(), 2.0f, 1e-3f) << "no animator: the speed it really moves";

    eng::Animator& animator = cat.addComponent<eng::Animator>();
    // The cat keeps moving at 2, so a gait of 6.5 can only have come from the animator's value.
    animator.setFloat("speed", 6.5f);
    cat.setPosition(cat.position() + Vec3(0, 0, 2.0f * dt));
    frames(1, dt);
    EXPECT_NEAR(rig.gaitSpeed(), 6.5f, 1e-3f);
    EXPECT_EQ(rig.state(), eng::PoseRig::State::Run);
}

} // namespace
