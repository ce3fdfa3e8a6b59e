#include "engine/EngineFixture.h"

#include <glm/gtc/epsilon.hpp>

#include <cstring>
#include <vector>

using namespace testing_support;
using eng::Vec3;

namespace {

bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

class Transforms : public EngineTest {};

TEST_F(Transforms, AxesAndEulerConvention)
{
    // A positive yaw turns +z towards +x; a positive pitch tips +z down; roll turns +x towards +y.
    EXPECT_TRUE(near(eng::quatFromEuler({0, 90, 0}) * eng::axis::forward, {1, 0, 0}));
    EXPECT_TRUE(near(eng::quatFromEuler({90, 0, 0}) * eng::axis::forward, {0, -1, 0}));
    EXPECT_TRUE(near(eng::quatFromEuler({0, 0, 90}) * eng::axis::right, {0, 1, 0}));
    // Roll, then pitch, then yaw.
    const eng::Quat q = eng::quatFromEuler({30, 40, 50});
    const eng::Quat manual = eng::quatFromEuler({0, 40, 0}) * eng::quatFromEuler({30, 0, 0}) * eng::quatFromEuler({0, 0, 50});
    EXPECT_TRUE(near(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3)));
    const Vec3 cases[] = {{30, 40, 50}, {350, 10, 0}, {0, 270, 0}, {10, 200, 300}};
    for (const Vec3& e : cases) {
        EXPECT_TRUE(near(eng::eulerFromQuat(eng::quatFromEuler(e)), e, 1e-3f)) << eng::toString(e);
    }
    EXPECT_TRUE(near(eng::lookRotation({1, 0, 0}) * eng::axis::forward, {1, 0, 0}));
}

TEST_F(Transforms, TurnsAboutYAloneGiveTheFullProductsBits)
{
    // The full product of docs/engine.md's order, each factor built from its axis.
    auto product = [](const Vec3& degrees) {
        const Vec3 r = degrees * eng::kDegToRad;
        return glm::angleAxis(r.y, eng::axis::up) * glm::angleAxis(r.x, eng::axis::right) *
               glm::angleAxis(r.z, eng::axis::forward);
    };
    std::vector<Vec3> cases = {{0, 0, 0},      {0, -0.0f, 0}, {-0.0f, 10, 0}, {0, 10, -0.0f}, {0, 179.9f, 0},
                               {0, -179.9f, 0}, {0, 180, 0},  {0, 181, 0},    {0, 540, 0},    {0, 1e-30f, 0},
                               {0, -1e-30f, 0}, {0, -720, 0}, {0, 0.477f, 0}, {5, 30, 0},     {0, 30, 5}};
    for (int i = -2000; i <= 2000; ++i) {
        cases.push_back({0, static_cast<float>(i) * 0.173f, 0});
    }
    for (const Vec3& e : cases) {
        const eng::Quat fast = eng::quatFromEuler(e);
        const eng::Quat full = product(e);
        EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << eng::toString(e);
    }
}

TEST_F(Transforms, HierarchyConversionsAndDetach)
{
    eng::Object& parent = engine->createObject("P");
    eng::Object& child = engine->createObject("C");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setParent(&parent, false);
    child.setLocalPosition({0, 0, 1});
    EXPECT_TRUE(near(child.position(), {12, 0, 0}));
    EXPECT_TRUE(near(child.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(parent.inverseTransformPoint(child.position()), {0, 0, 1}));
    EXPECT_TRUE(near(child.inverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_EQ(child.path(), "/P/C");

    child.setParent(nullptr); // keeps the world pose
    EXPECT_TRUE(near(child.position(), {12, 0, 0}));
    EXPECT_TRUE(near(child.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(child.localScale(), {2, 2, 2}));

    eng::Object& spinner = engine->createObject("S");
    spinner.setPosition({1, 0, 0});
    spinner.rotateAround({0, 0, 0}, eng::axis::up, 90);
    EXPECT_TRUE(near(spinner.position(), {0, 0, -1}));
    spinner.setRotation(eng::identityQuat());
    spinner.rotate({0, 90, 0}, eng::Space::Self);
    spinner.rotate({90, 0, 0}, eng::Space::Self); // pitch about its own (turned) x axis
    EXPECT_TRUE(near(spinner.forward(), {0, -1, 0}));
    EXPECT_TRUE(near(spinner.right(), {0, 0, -1}));
}

} // namespace
