#include "engine/anim/Animator.h"

#include "engine/services/ServiceTest.h"

#include <cmath>

using namespace testing_support;

namespace {

class ServiceAnimator : public ServiceTest {
protected:
    eng::Animator& animator() { return engine->createObject("Model").addComponent<eng::Animator>(); }

    // The value after damping toward 1 from 0 for `seconds` in steps of `dt`.
    static float dampedAfter(eng::Animator& a, float seconds, float dt, float dampTime)
    {
        a.setFloat("Speed", 0.0f);
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            a.setFloat("Speed", 1.0f, dampTime, dt);
        }
        return a.getFloat("Speed");
    }
};

TEST_F(ServiceAnimator, DampedFloatApproachesTheTargetAsASpring)
{
    eng::Animator& a = animator();
    // Critically damped: 1 - (1 + 2t/T) e^(-2t/T) of the way after t seconds.
    for (float t : {0.1f, 0.25f, 0.5f, 1.0f}) {
        const float x = 2.0f * t / 0.25f;
        EXPECT_NEAR(dampedAfter(a, t, 1.0f / 240.0f, 0.25f), 1.0f - (1.0f + x) * std::exp(-x), 1e-4f) << t;
    }
    // The same at any frame rate.
    EXPECT_NEAR(dampedAfter(a, 0.5f, 1.0f / 10.0f, 0.25f), dampedAfter(a, 0.5f, 1.0f / 120.0f, 0.25f), 1e-4f);

    // It never passes the target and settles on it.
    a.setFloat("Speed", 0.0f);
    float last = 0.0f;
    for (int i = 0; i < 600; ++i) {
        a.setFloat("Speed", 1.0f, 0.25f, 0.05f);
        const float v = a.getFloat("Speed");
        ASSERT_GE(v, last);
        ASSERT_LE(v, 1.0f);
        last = v;
    }
    EXPECT_NEAR(last, 1.0f, 1e-4f);

    // A frame time of 0 leaves it; a damping time of 0 sets it at once.
    a.setFloat("Speed", 0.2f);
    a.setFloat("Speed", 1.0f, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.2f);
    a.setFloat("Speed", -3.0f, 0.0f, 0.016f);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), -3.0f);
}

TEST_F(ServiceAnimator, ParametersKeepTheirKindAndTriggersStayUntilReset)
{
    eng::Animator& a = animator();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(a.parameter("Jump")));
    a.setTrigger("Jump");
    a.setBool("Grounded", true);
    a.setInteger("Lane", 2);
    frames(3);
    EXPECT_TRUE(a.getTrigger("Jump"));
    EXPECT_EQ(a.parameter("Jump"), eng::Value(true));
    EXPECT_EQ(a.parameter("Grounded"), eng::Value(true));
    EXPECT_EQ(a.parameter("Lane"), eng::Value(2));
    EXPECT_EQ(a.getInteger("Lane"), 2);
    EXPECT_FLOAT_EQ(a.getFloat("Lane"), 0.0f);  // an int is not a float
    a.resetTrigger("Jump");
    EXPECT_FALSE(a.getTrigger("Jump"));
    EXPECT_EQ(a.parameter("Jump"), eng::Value(false));
    EXPECT_FALSE(a.getBool("Missing"));
}

} // namespace
