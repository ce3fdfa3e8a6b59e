/*
 * Checks that sincosf returns exactly the bits that sinf and cosf return separately, first on
 * chosen angles and then on a sweep through the float patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Not part of standard C++, so it is declared here with the C library's signature.
extern "C" void sincosf(float x, float* s, float* c);

namespace {

// Through pointers, so that the compiler does not join the two calls into one.
float (*volatile sineOf)(float) = sinf;
// Being volatile, the pointer is read again at each call, so the compiler cannot assume which
// function it reaches.
float (*volatile cosineOf)(float) = cosf;

std::string bitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return std::to_string(bits);
}

bool sameFloat(float a, float b)
{
    // Zeros of different sign count as different; NaN matches NaN whatever the payload.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

::testing::AssertionResult pairMatches(float x)
{
    float s = 0.0f;
    float c = 0.0f;
    sincosf(x, &s, &c);
    if (!sameFloat(s, sineOf(x)) || !sameFloat(c, cosineOf(x))) {
        return ::testing::AssertionFailure() << "angle " << x << " (bits " << bitsOf(x) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(FloatTrig, SineAndCosineTogetherGiveTheBitsOfEachAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 0.7853981 and 0.7853982 lie on either side of pi / 4.
    const float table[] = {0.0f,      -0.0f,       1e-30f,        -1e-30f,      std::numeric_limits<float>::denorm_min(),
                           1.4e-8f,   1.5e-8f,     0.7853981f,    0.7853982f,   1.5707963f,
                           3.1415927f, -3.1415927f, 4.712389f,    6.2831855f,   100.0f,
                           -12345.678f, 1e6f,      3.0e9f,        1e30f,        -3.4e38f,
                           inf,       -inf,        std::numeric_limits<float>::quiet_NaN()};
    for (float x : table) {
        EXPECT_TRUE(pairMatches(x));
    }
    // A sweep over the whole float range, every sign and exponent, 2^20 angles.
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 4099) {
        // The sweep includes infinities and NaN patterns, for which sameFloat accepts NaN from
        // both sides. The odd stride keeps the lowest bits changing.
        const uint32_t b = static_cast<uint32_t>(bits);
        float x;
        std::memcpy(&x, &b, sizeof x);
        ASSERT_TRUE(pairMatches(x));
    }
}

} // namespace
