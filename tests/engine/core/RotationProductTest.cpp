#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

float fromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The same bits, or NaN in the same lanes (NaN payloads are not compared).
::testing::AssertionResult sameQuat(const eng::Quat& got, const eng::Quat& want)
{
    for (int i = 0; i < 4; ++i) {
        const bool bothNaN = std::isnan(got[i]) && std::isnan(want[i]);
        if (!bothNaN && std::memcmp(&got[i], &want[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure() << "lane " << i << ": " << got[i] << " against " << want[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Zeros of both signs, denormals, the ends of the normal range, infinities, NaN, ordinary values.
const std::vector<float> kSpecial = {0.0f,
                                     -0.0f,
                                     fromBits(0x00000001u),
                                     fromBits(0x80000001u),
                                     fromBits(0x007fffffu),
                                     -1e-40f,
                                     std::numeric_limits<float>::min(),
                                     -std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     1.0f,
                                     -1.0f,
                                     0.5f,
                                     1e-20f,
                                     3e19f};

// Quaternions whose lanes are drawn from every float pattern, from the special values, and from
// unit rotations (products of which round as the frame's turns do).
std::vector<eng::Quat> quaternions(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_int_distribution<size_t> special(0, kSpecial.size() - 1);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<eng::Quat> out;
    for (int i = 0; i < count; ++i) {
        eng::Quat q;
        const uint32_t kind = bits(random) % 3;
        if (kind == 2) {
            q = glm::normalize(eng::Quat(unit(random), unit(random), unit(random), unit(random)));
        } else {
            for (int lane = 0; lane < 4; ++lane) {
                q[lane] = kind == 0 || bits(random) % 2 ? fromBits(bits(random)) : kSpecial[special(random)];
            }
        }
        out.push_back(q);
    }
    return out;
}

TEST(RotationProducts, VectorProductGivesGlmsBitsForEveryKindOfValue)
{
    const std::vector<eng::Quat> left = quaternions(7, 200000);
    const std::vector<eng::Quat> right = quaternions(11, 200000);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_TRUE(sameQuat(eng::multiplyRotations(left[i], right[i]), left[i] * right[i])) << "pair " << i;
    }
    // Every pairing of the special values in every lane of either side.
    for (float a : kSpecial) {
        for (float b : kSpecial) {
            for (int lane = 0; lane < 4; ++lane) {
                eng::Quat p(0.3f, -0.4f, 0.5f, 0.7f);
                eng::Quat q(-0.6f, 0.2f, 0.1f, -0.75f);
                p[lane] = a;
                q[(lane + 1) % 4] = b;
                ASSERT_TRUE(sameQuat(eng::multiplyRotations(p, q), p * q)) << a << " " << b << " lane " << lane;
                ASSERT_TRUE(sameQuat(eng::multiplyRotations(q, p), q * p)) << a << " " << b << " lane " << lane;
            }
        }
    }
}

TEST(RotationProducts, InverseAndNormalizeGiveGlmsBits)
{
    for (const eng::Quat& q : quaternions(5, 200000)) {
        ASSERT_TRUE(sameQuat(eng::invertRotation(q), glm::inverse(q))) << q.x << " " << q.y << " " << q.z << " " << q.w;
        ASSERT_TRUE(sameQuat(eng::normalizeRotation(q), glm::normalize(q))) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(RotationProducts, CompileTimeInverseRootsMatchTheRootAndDivisionAtRunTime)
{
    // The table near 1, built by the compiler.
    const eng::NearUnitInverses& table = eng::kNearUnitInverses;
    for (uint32_t i = 0; i < table.inverse.size(); ++i) {
        const float d = fromBits(eng::NearUnitInverses::kUnitBits - eng::NearUnitInverses::kNearUnitSteps + i);
        const float want = 1.0f / std::sqrt(d);
        EXPECT_EQ(std::memcmp(&table.inverse[i], &want, sizeof want), 0) << "slot " << i;
    }
    // The same integer root over a stride through every positive normal float, both exponent parities.
    for (uint32_t bits = 0x00800000u; bits < 0x7f800000u; bits += 9973) {
        const float got = eng::inverseRoot(bits);
        const float want = 1.0f / std::sqrt(fromBits(bits));
        ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0) << fromBits(bits);
    }
}

} // namespace
