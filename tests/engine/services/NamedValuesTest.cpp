/*
 * Checks that named values do not mix when their names are close: animator parameters first, then
 * touch axes and buttons. Both tests write a different pattern over the same name list, and read
 * it back only after all the writes, so a write that landed on another name's value would be seen.
 * No engine is needed, as both objects stand alone.
 */
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names of one length, names that are prefixes of others, names that differ only in case.
const std::vector<std::string> kNames = {"speed", "jumpT", "OnAir", "onAir", "Speed", "speedX", "spee", "", "vertical"};

TEST(NamedValues, EveryAnimatorParameterKeepsItsOwnValueAndKind)
{
    eng::Animator animator;
    for (size_t i = 0; i < kNames.size(); ++i) {
        animator.setFloat(kNames[i], static_cast<float>(i) + 0.5f);
    }
    for (size_t i = 0; i < kNames.size(); ++i) {
        EXPECT_TRUE(animator.hasParameter(kNames[i])) << kNames[i];
        EXPECT_FLOAT_EQ(animator.getFloat(kNames[i]), static_cast<float>(i) + 0.5f) << kNames[i];
    }
    // "jump" is the start of "jumpT" but was never set, so it must not be found and reads as 0.
    EXPECT_FALSE(animator.hasParameter("jump"));
    EXPECT_FLOAT_EQ(animator.getFloat("jump"), 0.0f);

    // A set of another kind makes the parameter anew; the others keep theirs.
    animator.setBool("OnAir", true);
    EXPECT_TRUE(animator.getBool("OnAir"));
    // The float set in the loop, 2.5, is gone once the parameter is a bool. "onAir", at index 3,
    // still has its 3.5.
    EXPECT_FLOAT_EQ(animator.getFloat("OnAir"), 0.0f);
    EXPECT_FALSE(animator.getBool("onAir"));
    EXPECT_FLOAT_EQ(animator.getFloat("onAir"), 3.5f);
    animator.setFloat("OnAir", 0.25f, 0.1f, 1.0f / 60.0f);
    EXPECT_FALSE(animator.getBool("OnAir"));
    EXPECT_GT(animator.getFloat("OnAir"), 0.0f);
    EXPECT_LT(animator.getFloat("OnAir"), 0.25f) << "a damped float made anew starts from 0";
}

TEST(NamedValues, EveryTouchControlKeepsItsOwnValue)
{
    eng::Input input;
    for (size_t i = 0; i < kNames.size(); ++i) {
        // The axes run from -4 to 4 and read back as written, with no frame run in between. The
        // buttons alternate, with even indices held.
        input.setTouchAxis(kNames[i], static_cast<float>(i) - 4.0f);
        input.setTouchButton(kNames[i], i % 2 == 0);
    }
    for (size_t i = 0; i < kNames.size(); ++i) {
        EXPECT_FLOAT_EQ(input.touchAxis(kNames[i]), static_cast<float>(i) - 4.0f) << kNames[i];
        EXPECT_EQ(input.touchButton(kNames[i]), i % 2 == 0) << kNames[i];
    }
    EXPECT_FLOAT_EQ(input.touchAxis("jump"), 0.0f);
    EXPECT_FALSE(input.touchButton("jump"));
    input.setTouchAxis("speed", 0.75f);
    input.setTouchButton("jumpT", true);
    EXPECT_FLOAT_EQ(input.touchAxis("speed"), 0.75f);
    // "spee" is at index 6, so 6 - 4 = 2 must survive the write to the longer "speed".
    EXPECT_FLOAT_EQ(input.touchAxis("spee"), 2.0f);
    EXPECT_TRUE(input.touchButton("jumpT"));
    EXPECT_FALSE(input.touchButton(""));
}

} // namespace
