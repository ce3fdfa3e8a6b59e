/*
 * Checks where worldToScreen puts a point in a 200 by 100 frame. The parameterised test turns the
 * camera several ways and compares only the side of the centre on which the pixel falls; the plain
 * tests pin down exact edges, the fixed aspect and the inputs that give no pixel.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <ostream>

namespace eng::gfx {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;

struct Case {
    const char* name;
    Vec3 forward;  // camera looks this way from the origin
    Vec3 offset;   // of the point from 10 units ahead, in the camera's right/up/forward axes
    float screenX; // expected sign of the pixel's offset from the centre
    float screenY;
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }


class CameraProjection : public ::testing::TestWithParam<Case> {};

TEST_P(CameraProjection, PutsRightOnTheRightAndUpOnTop)
{
    const Case& c = GetParam();
    Camera camera;
    camera.rotation = lookRotation(c.forward);
    const Vec3 right = camera.rotation * axis::right;
    const Vec3 up = camera.rotation * axis::up;
    // Taken from the rotation because c.forward needn't have length 1: {1, -2, 1} is about 2.45
    // long, and the point has to be 10 units ahead.
    const Vec3 forward = camera.rotation * axis::forward;
    const Vec3 point = forward * 10.0f + right * c.offset.x + up * c.offset.y;
    const std::optional<Vec2> pixel = worldToScreen(camera, point, kWidth, kHeight);
    ASSERT_TRUE(pixel.has_value());
    const Vec2 fromCentre = *pixel - Vec2(kWidth / 2.0f, kHeight / 2.0f);
    // Each axis is tested both ways with a margin of one pixel. An expected 0 makes both
    // comparisons false, so the pixel must then lie within one pixel of the centre.
    EXPECT_EQ(fromCentre.x > 1.0f, c.screenX > 0.0f) << fromCentre.x;
    EXPECT_EQ(fromCentre.x < -1.0f, c.screenX < 0.0f) << fromCentre.x;
    EXPECT_EQ(fromCentre.y < -1.0f, c.screenY > 0.0f) << "up is towards row 0: " << fromCentre.y;
    EXPECT_EQ(fromCentre.y > 1.0f, c.screenY < 0.0f) << fromCentre.y;
}

INSTANTIATE_TEST_SUITE_P(Directions, CameraProjection,
                         ::testing::Values(Case{"AheadIsCentred", axis::forward, {0, 0, 0}, 0, 0},
                                           Case{"WorldRightLookingForward", axis::forward, {2, 0, 0}, 1, 0},
                                           Case{"WorldUpLookingForward", axis::forward, {0, 2, 0}, 0, 1},
                                           Case{"RightLookingAlongX", axis::right, {2, 0, 0}, 1, 0},
                                           Case{"LeftLookingBack", -axis::forward, {-2, 0, 0}, -1, 0},
                                           Case{"UpLookingDownAndAcross", {1, -2, 1}, {0, 2, 0}, 0, 1},
                                           Case{"DownRightLookingUp", {0, 3, 1}, {2, -2, 0}, 1, -1}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(RenderCamera, WorldPlusXIsOnTheRightWithNoRotation)
{
    const Camera camera;
    const std::optional<Vec2> pixel = worldToScreen(camera, {3.0f, 0.0f, 10.0f}, kWidth, kHeight);
    ASSERT_TRUE(pixel.has_value());
    EXPECT_GT(pixel->x, kWidth / 2.0f);
}

TEST(RenderCamera, FieldOfViewIsVerticalAndReachesTheTopRow)
{
    Camera camera;
    camera.fieldOfView = 90.0f; // the frame's top edge is 45 degrees up
    // As far up as ahead is 45 degrees, exactly the top edge, hence row 0.
    const std::optional<Vec2> top = worldToScreen(camera, {0.0f, 10.0f, 10.0f}, kWidth, kHeight);
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->y, 0.0f, 1e-3f);
    // A 2:1 frame sees twice as far sideways.
    const std::optional<Vec2> side = worldToScreen(camera, {20.0f, 0.0f, 10.0f}, kWidth, kHeight);
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(side->x, static_cast<float>(kWidth), 1e-3f);
}

TEST(RenderCamera, FixedAspectOverridesTheFrames)
{
    Camera camera;
    camera.fieldOfView = 90.0f;
    camera.aspect = 1.0f;
    // Here 10 / 10 = 1 already reaches the right edge, column 200, where the frame's own 2:1 shape
    // would need 20.
    const std::optional<Vec2> side = worldToScreen(camera, {10.0f, 0.0f, 10.0f}, kWidth, kHeight);
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(side->x, static_cast<float>(kWidth), 1e-3f);
}

TEST(RenderCamera, PointsBehindHaveNoScreenPosition)
{
    Camera camera;
    camera.position = {0.0f, 0.0f, 5.0f};
    // The camera looks along +z from z 5, so the origin is 5 units behind it.
    EXPECT_FALSE(worldToScreen(camera, {0.0f, 0.0f, 0.0f}, kWidth, kHeight).has_value());
    // This point is in front, but a frame without width has no pixel to give.
    EXPECT_FALSE(worldToScreen(camera, {0.0f, 0.0f, 10.0f}, 0, kHeight).has_value());
}

} // namespace
} // namespace eng::gfx
