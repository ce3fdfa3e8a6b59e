#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Yaw * pitch * roll, each factor built from its axis.
eng::Quat product(const eng::Vec3& degrees)
{
    const eng::Vec3 r = degrees * eng::kDegToRad;
    return glm::angleAxis(r.y, eng::axis::up) * glm::angleAxis(r.x, eng::axis::right) *
           glm::angleAxis(r.z, eng::axis::forward);
}

TEST(EulerTurns, RepeatedAndCollidingAnglesGiveTheBitsOfTheirOwnTurn)
{
    // Far more angle sets than kept turns, zero signs and neighbouring floats among them, asked in
    // several orders so that kept turns are replaced and asked again.
    std::vector<eng::Vec3> cases = {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f}, {-0.0f, -0.0f, -0.0f},
                                    {0, 90, 0}, {90, 0, 0},  {0, 0, 90},    {30, 40, 50},  {-30, 400, -50}};
    for (int i = 0; i < 300; ++i) {
        const float a = static_cast<float>(i) * 1.37f - 150.0f;
        cases.push_back({a, 0, 0});
        cases.push_back({0, a, 0});
        cases.push_back({a * 0.5f, a, -a});
        cases.push_back({std::nextafter(a, 1e9f), a, 0});
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t n = 0; n < cases.size(); ++n) {
            const size_t i = round == 1 ? cases.size() - 1 - n : (n * 7 + static_cast<size_t>(round)) % cases.size();
            const eng::Quat got = eng::quatFromEuler(cases[i]);
            const eng::Quat want = product(cases[i]);
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << eng::toString(cases[i]) << " round " << round;
        }
    }
}

} // namespace
