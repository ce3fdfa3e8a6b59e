#include "engine/EngineFixture.h"

using namespace testing_support;
using Lines = std::vector<std::string>;

namespace {

class Routines : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine->loadSceneNow("Alpha"));
        waiter = engine->scene().findByPath("/W")->getComponent<Waiter>();
        recorder = engine->scene().findByPath("/A")->getComponent<Recorder>();
        frames(1);
        journal().clear();
    }
    Lines only(const std::string& prefix) const
    {
        Lines out;
        for (const auto& l : journal()) {
            if (l.rfind(prefix, 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }
    Waiter* waiter = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(Routines, FirstPassRunsAtOnceAndFramesResumeInOrder)
{
    engine->callOperation(*waiter, "frames");
    EXPECT_EQ(only("frames"), (Lines{"frames:0"}));
    frames(1);
    EXPECT_EQ(only("frames"), (Lines{"frames:0", "frames:1"}));
    frames(1);
    EXPECT_EQ(only("frames"), (Lines{"frames:0", "frames:1", "frames:2"}));
    frames(1);
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(Routines, ScaledWaitsStopWithTheTimeScaleRealWaitsDoNot)
{
    engine->setTimeScale(0.0f);
    engine->callOperation(*waiter, "scaled");
    engine->callOperation(*waiter, "real");
    frames(120, 0.025f); // three real seconds
    EXPECT_EQ(only("scaled"), (Lines{"scaled:begin"}));
    EXPECT_EQ(only("real"), (Lines{"real:1", "real:2", "real:3"})); // one wait object, awaited three times
    engine->setTimeScale(2.0f);
    frames(19, 0.025f); // 0.95 s of scaled time
    EXPECT_EQ(only("scaled"), (Lines{"scaled:begin"}));
    frames(2, 0.025f);
    EXPECT_EQ(only("scaled"), (Lines{"scaled:begin", "scaled:end"}));
}

TEST_F(Routines, DeactivationEndsRoutinesForGood)
{
    engine->callOperation(*waiter, "real");
    frames(30, 0.025f);
    waiter->object().setActive(false);
    waiter->object().setActive(true);
    frames(200, 0.025f);
    EXPECT_EQ(only("real"), Lines{});
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
    // Nor can one start while the object is off.
    waiter->object().setActive(false);
    engine->callOperation(*waiter, "frames");
    EXPECT_EQ(only("frames"), Lines{});
    EXPECT_TRUE(logHas("a routine cannot start while the object is inactive"));
}

TEST_F(Routines, EndOfFrameAndMissingReferenceInsideARoutine)
{
    engine->callOperation(*waiter, "endOfFrame");
    EXPECT_EQ(only("endOfFrame"), Lines{});
    frames(1);
    EXPECT_EQ(only("endOfFrame"), (Lines{"endOfFrame"}));

    engine->callOperation(*waiter, "missing");
    frames(3);
    EXPECT_EQ(only("missing"), (Lines{"missing:before"}));
    EXPECT_TRUE(logHas("MissingReference: Waiter on /W: field 'nothing' is not set"));
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(Routines, DelayedAndRepeatingCallsUseScaledTime)
{
    recorder->invoke("Ping", 0.5f);
    frames(29); // 0.483 s
    EXPECT_EQ(recorder->calls, 0);
    frames(2);
    EXPECT_EQ(recorder->calls, 1);
    frames(120);
    EXPECT_EQ(recorder->calls, 1);

    recorder->calls = 0;
    recorder->invokeRepeating("Ping", 0.0f, 1.0f);
    frames(1);
    EXPECT_EQ(recorder->calls, 1); // no first delay
    frames(60 * 3 + 1);
    EXPECT_EQ(recorder->calls, 4);
    engine->setTimeScale(0.0f);
    frames(300);
    EXPECT_EQ(recorder->calls, 4);
    engine->setTimeScale(1.0f);
    recorder->object().setActive(false); // stops delayed calls for good
    recorder->object().setActive(true);
    frames(300);
    EXPECT_EQ(recorder->calls, 4);

    recorder->invoke("NoSuchOperation", 0.1f);
    EXPECT_TRUE(logHas("Recorder on /A: no operation 'NoSuchOperation' to call"));
}

TEST_F(Routines, PhysicsStepsFollowScaledTimeWithACap)
{
    journal().clear();
    auto fixedSteps = [&] {
        int n = 0;
        for (const auto& l : journal()) {
            n += l == "A:fixedUpdate";
        }
        journal().clear();
        return n;
    };
    frames(50, 0.02f);
    EXPECT_EQ(fixedSteps(), 50);
    engine->setTimeScale(0.0f);
    frames(50, 0.02f);
    EXPECT_EQ(fixedSteps(), 0);
    engine->setTimeScale(1.0f);
    frames(1, 5.0f); // a long frame: capped to a third of a second, and to the step limit
    EXPECT_EQ(fixedSteps(), 8);
    EXPECT_FLOAT_EQ(engine->clock().deltaTime, 1.0f / 3.0f);
}

} // namespace
