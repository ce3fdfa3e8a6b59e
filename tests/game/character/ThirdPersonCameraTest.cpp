/*
 * Places a follow camera in a small yard and checks where it ends up when walls or ceilings get in
 * its way. Expected distances come from separate geometry: planeHit intersects the rays towards
 * the near-plane corners with a wall's face. Private fields are set and read by name, so a test
 * can force a state such as a short distance or a low pivot and then watch a single frame act on
 * it.
 */
#include "game/behaviours/BehaviourFixture.h"

#include "engine/visual/Camera.h"
#include "game/character/Extension.h"
#include "game/character/ThirdPersonCamera.h"

#include <cmath>

namespace game_testing {
namespace {

using game::ThirdPersonCamera;

// The camera of CameraYard.json behind its target at the origin: the pivot 1.4 up, the camera 2.5
// behind it looking along +z, near plane 0.3 away, 60 degrees high, 16:9.
class ThirdPersonCameraTest : public BehaviourTest {
protected:
    // The camera has not yet made its pivot when this returns, so a test can still clear the
    // target or turn the rig before set-up.
    void SetUp() override { loadFile("CameraYard.json"); }

    ThirdPersonCamera& cam() const { return component<ThirdPersonCamera>("/MainCamera"); }
    float get(const std::string& name) const { return static_cast<float>(number(cam(), name)); }
    void show(const std::string& path) { object(path).setActive(true); }

    // Where the ray from `from` towards `corner` meets the plane through `point` with normal `normal`.
    static float planeHit(eng::Vec3 from, eng::Vec3 corner, eng::Vec3 point, eng::Vec3 normal)
    {
        // u has length 1, so the result is the length along the ray and not the depth behind the
        // pivot. The ray must not run parallel to the plane, or the divisor is 0.
        const eng::Vec3 u = glm::normalize(corner - from);
        return glm::dot(point - from, normal) / glm::dot(u, normal);
    }

    // The near-plane corners the camera, still turned as in the scene, has when placed at `pos`.
    game::ClipPlanePoints corners(eng::Vec3 pos) const
    {
        return game::Extension::NearClipPlanePoints(component<eng::Camera>("/MainCamera"), pos, 0.0f);
    }
};

TEST_F(ThirdPersonCameraTest, ClampAngleWrapsIntoAFullTurnThenClamps)
{
    struct Case {
        float angle, min, max, expected;
    };
    // Full turns are removed first and the limits applied after: 400 - 360 = 40, -725 + 720 = -5
    // and 1090 - 1080 = 10; -380 becomes -20 and passes, while 100 is cut to 80.
    for (const Case& c : {Case{400, -360, 360, 40}, Case{-725, -360, 360, -5}, Case{100, -40, 80, 80},
                          Case{-380, -40, 80, -20}, Case{1090, -360, 360, 10}, Case{30, -40, 80, 30}}) {
        EXPECT_FLOAT_EQ(ThirdPersonCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
}

TEST_F(ThirdPersonCameraTest, NearPlaneCornersLieOnTheNearPlaneAroundItsCentre)
{
    const game::ClipPlanePoints p = corners(eng::Vec3(1, 2, 3));
    // Half of the 60 degree view gives h = 0.3 * tan 30 = 0.173, and 16:9 makes w = 0.308. The
    // last argument of NearClipPlanePoints is a margin: 0.1 widens both by a tenth.
    const float h = 0.3f * std::tan(30.0f * eng::kDegToRad);
    const float w = h * 1.7777778f;
    EXPECT_NEAR(glm::distance(p.UpperLeft, eng::Vec3(1 - w, 2 + h, 3.3f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(p.UpperRight, eng::Vec3(1 + w, 2 + h, 3.3f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(p.LowerLeft, eng::Vec3(1 - w, 2 - h, 3.3f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(p.LowerRight, eng::Vec3(1 + w, 2 - h, 3.3f)), 0.0f, 1e-5f);
    const game::ClipPlanePoints wide =
        game::Extension::NearClipPlanePoints(component<eng::Camera>("/MainCamera"), eng::Vec3(1, 2, 3), 0.1f);
    EXPECT_NEAR(wide.UpperRight.x - 1.0f, w * 1.1f, 1e-5f);
    EXPECT_NEAR(wide.UpperRight.y - 2.0f, h * 1.1f, 1e-5f);
}

TEST_F(ThirdPersonCameraTest, WithNothingAroundTheDistanceEasesBackAndALongFrameSnapsIt)
{
    frames(1);
    EXPECT_FLOAT_EQ(get("distance"), 2.5f);
    EXPECT_NEAR(glm::distance(object("/MainCamera").position(), eng::Vec3(0, 1.4f, -2.5f)), 0.0f, 1e-4f);
    ASSERT_NE(cam().pivot(), nullptr);
    EXPECT_EQ(cam().pivot()->name(), "targetLookAt");

    setField(cam(), "distance", 1.0);
    frames(1);
    // The gap of 1.5 closes by a share of 10 * frame time. In the 0.2 s frame below that share
    // would be 2, so it has to be held at 1, or the distance would overshoot to 4.0.
    EXPECT_NEAR(get("distance"), 1.0f + 1.5f * 10.0f * kFrame, 1e-4f);
    setField(cam(), "distance", 1.0);
    frames(1, 0.2f);
    EXPECT_FLOAT_EQ(get("distance"), 2.5f);
}

TEST_F(ThirdPersonCameraTest, AWallBehindPullsTheCameraInAndKeepsThePivotHeight)
{
    show("/WallBehind"); // its face 1.0 behind the pivot
    frames(1);
    const eng::Vec3 pivot(0, 1.4f, 0);
    // The corner ray slants, so it meets the face after 1.013 and not 1.0. The camera stands 0.2
    // short of that, at 0.813, while cullingDistance keeps the full ray length.
    const float r = planeHit(pivot, corners(pivot + eng::Vec3(0, 0, -2.5f)).UpperRight, eng::Vec3(0, 0, -1), eng::Vec3(0, 0, 1));
    EXPECT_NEAR(r, 1.013f, 1e-3f);
    EXPECT_NEAR(get("distance"), r - 0.2f, 1e-4f);
    EXPECT_NEAR(get("cullingDistance"), r, 1e-4f);
    EXPECT_FLOAT_EQ(get("currentHeight"), 1.4f);
    EXPECT_NEAR(object("/MainCamera").position().z, -(r - 0.2f), 1e-4f);
    // It stays in front of the wall frame after frame.
    frames(30);
    EXPECT_GT(object("/MainCamera").position().z, -1.0f);
}

TEST_F(ThirdPersonCameraTest, TheDistanceComesFromTheLastCornerRayThatHitsAndTheSmoothedCopyFromTheNearest)
{
    // Yawed so that its left side is nearer: the left rays hit first, the upper right one last.
    show("/WallYawed");
    frames(1);
    const eng::Vec3 pivot(0, 1.4f, 0);
    const game::ClipPlanePoints p = corners(pivot + eng::Vec3(0, 0, -2.5f));
    const eng::Quat yaw = eng::quatFromEuler(eng::Vec3(0, 20, 0));
    const eng::Vec3 normal = yaw * eng::axis::forward;
    const eng::Vec3 face = eng::Vec3(0, 1.4f, -1.6f) + normal * 0.1f;
    const float upperRight = planeHit(pivot, p.UpperRight, face, normal);
    const float lowerLeft = planeHit(pivot, p.LowerLeft, face, normal);
    // About 1.59 on the right against 1.44 on the left: the gap must be clear, or the checks below
    // could not tell which ray was used. The distance becomes 1.39 from the right ray,
    // cullingDistance 1.44 from the left.
    ASSERT_GT(upperRight, lowerLeft + 0.1f);
    EXPECT_NEAR(get("distance"), upperRight - 0.2f, 1e-3f);
    EXPECT_NEAR(get("cullingDistance"), lowerLeft, 1e-3f);
}

TEST_F(ThirdPersonCameraTest, AWallAtThePivotDropsItFullyToTheSqueezedHeight)
{
    show("/WallTouching"); // its face 0.05 behind the pivot
    frames(1);
    // No easing here: the first frame already puts the height, the camera and the pivot at 0.2.
    EXPECT_FLOAT_EQ(get("currentHeight"), 0.2f);
    EXPECT_NEAR(object("/MainCamera").position().y, 0.2f, 1e-4f);
    EXPECT_NEAR(cam().pivot()->position().y, 0.2f, 1e-4f);
}

TEST_F(ThirdPersonCameraTest, ALowWallBehindALoweredPivotIsCaughtByTheCurrentPositionTest)
{
    frames(1);
    // From 1.4 the rays pass over the wall's top at 1.0, but from 0.5 they strike it, so only the
    // test from the current height finds it. That test takes the whole ray length of 1.013,
    // without the 0.2 gap. The height of 1.4 is stored, yet this frame is still placed at 0.5.
    setField(cam(), "currentHeight", 0.5);
    show("/LowWall"); // 1.0 high, its face 1.0 behind: under the wanted corners, in front of the current ones
    frames(1);
    const eng::Vec3 from(0, 0.5f, 0);
    const float r = planeHit(from, corners(from + eng::Vec3(0, 0, -2.5f)).LowerLeft, eng::Vec3(0, 0, -1), eng::Vec3(0, 0, 1));
    EXPECT_NEAR(get("distance"), r, 1e-3f);
    EXPECT_FLOAT_EQ(get("currentHeight"), 1.4f) << "the wanted corners were clear";
    EXPECT_NEAR(object("/MainCamera").position().y, 0.5f, 1e-4f) << "this frame still at the lowered height";
}

TEST_F(ThirdPersonCameraTest, OnlyTheCullingLayersBlockTheCamera)
{
    show("/WallOtherLayer");
    // Several frames, so that a slow pull towards the wall would show as well.
    frames(5);
    EXPECT_FLOAT_EQ(get("distance"), 2.5f);
}

TEST_F(ThirdPersonCameraTest, ACeilingBringsTheSqueezedHeightDownToJustUnderIt)
{
    // The sphere travels 2.5 - 0.4 = 2.1 and a gap of 0.2 stays free, giving 1.9. The later frames
    // show that the result does not sink further when the check repeats.
    setField(cam(), "cullingHeight", 3.0);
    show("/Ceiling"); // underside 2.5 up: the sphere of 0.4 meets it after 2.1
    frames(1);
    EXPECT_NEAR(get("cullingHeight"), 1.9f, 1e-3f);
    frames(5);
    EXPECT_NEAR(get("cullingHeight"), 1.9f, 1e-3f);
    EXPECT_FLOAT_EQ(get("currentHeight"), 1.4f) << "nothing squeezes the camera";
}

TEST_F(ThirdPersonCameraTest, EqualSqueezedAndWantedHeightsLeaveTheHeightAlone)
{
    setField(cam(), "cullingHeight", 1.4);
    // A hit at the very end of the reach would share 0 by 0.
    EXPECT_FLOAT_EQ(cam().heightUnderCeiling(1.6f), 1.4f);
    EXPECT_FLOAT_EQ(cam().heightUnderCeiling(1.0f), 1.4f);
    show("/CeilingAtHeight");
    show("/WallTouching");
    frames(10);
    EXPECT_FLOAT_EQ(get("cullingHeight"), 1.4f);
    const eng::Vec3 p = object("/MainCamera").position();
    // A division of 0 by 0 would reach the position as NaN.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_FLOAT_EQ(cam().pivot()->position().y, 1.4f);
}

TEST_F(ThirdPersonCameraTest, DragTurnsThePivotWithinThePitchLimitsAndYawWraps)
{
    frames(1);
    // Any drag, however large: the pitch stays within -40 ... 80 and the yaw within a full turn.
    for (float y : {-100.0f, -10.0f, 7.0f, 100.0f}) {
        input().setTouchAxis("Mouse Y", y);
        input().setTouchAxis("Mouse X", 100.0f);
        for (int i = 0; i < 20; ++i) {
            frames(1);
            EXPECT_GE(get("mouseY"), -40.0f);
            EXPECT_LE(get("mouseY"), 80.0f);
            EXPECT_LE(std::abs(get("mouseX")), 360.0f);
        }
    }
    // A steady drag rests on the limit: 3 degrees of pitch per unit, a positive axis lowering it.
    input().setTouchAxis("Mouse X", 0.0f);
    input().setTouchAxis("Mouse Y", -10.0f);
    // The loop above ends with the pitch at -40, and -10 units add 30 degrees a frame, so four
    // frames reach 80 and the rest hold it there.
    frames(10);
    EXPECT_FLOAT_EQ(get("mouseY"), 80.0f);
    input().setTouchAxis("Mouse Y", 10.0f);
    frames(10);
    EXPECT_FLOAT_EQ(get("mouseY"), -40.0f);
    input().setTouchAxis("Mouse Y", 0.0f);
    // The pivot turns towards the wanted angles: pitch -40 looks up, the camera goes below the pivot.
    frames(60);
    EXPECT_LT(object("/MainCamera").position().y, 1.4f);
}

TEST_F(ThirdPersonCameraTest, LockedTheCameraCopiesTheRootOfTheFollowedObject)
{
    // The angles come from the root /Rig, not from /Rig/Target, which the camera follows. The
    // touch axis held afterwards must not change them.
    object("/Rig").setEulerAngles(eng::Vec3(10, 30, 0));
    cam().lockCamera = true;
    frames(1);
    input().setTouchAxis("Mouse X", 5.0f);
    frames(2);
    EXPECT_NEAR(get("mouseX"), 30.0f, 1e-3f);
    EXPECT_NEAR(get("mouseY"), 10.0f, 1e-3f);
    input().setTouchAxis("Mouse X", 0.0f);
}

TEST_F(ThirdPersonCameraTest, TheCameraLooksTwoUnitsInFrontOfThePivot)
{
    // Turned before the first frame, the target faces +x, so the camera starts behind it at x =
    // -2.5 and looks along +x to the point at x = 2.
    object("/Rig/Target").setEulerAngles(eng::Vec3(0, 90, 0));
    frames(1);
    const eng::Object& camera = object("/MainCamera");
    const eng::Vec3 look = eng::Vec3(0, 1.4f, 0) + eng::Vec3(2, 0, 0);
    EXPECT_NEAR(glm::distance(camera.position(), eng::Vec3(-2.5f, 1.4f, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(camera.forward(), glm::normalize(look - camera.position())), 1.0f, 1e-5f);
}

TEST_F(ThirdPersonCameraTest, TargetsSwitchAndResetAsAsked)
{
    frames(1);
    eng::Object& other = engine->createObject("Other");
    other.setPosition(eng::Vec3(5, 0, 0));
    cam().SetTarget(&other);
    frames(1);
    EXPECT_EQ(field(cam(), "currentTarget"), eng::Value(eng::Handle<eng::Object>(&other)));
    // Null returns to the main target at once, with no frame in between.
    cam().SetTarget(nullptr);
    EXPECT_EQ(field(cam(), "currentTarget"), eng::Value(eng::Handle<eng::Object>(&object("/Rig/Target"))));

    // Kept only to compare addresses: SetMainTarget replaces the pivot, so the old one must not be
    // used through this pointer afterwards.
    eng::Object* firstPivot = cam().pivot();
    other.setEulerAngles(eng::Vec3(0, 45, 0));
    cam().SetMainTarget(&other);
    EXPECT_NE(cam().pivot(), firstPivot);
    EXPECT_EQ(cam().target.get(), &other);
    EXPECT_NEAR(get("mouseX"), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(get("distance"), 2.5f);
    EXPECT_EQ(ThirdPersonCamera::instance(), &cam());
}

TEST_F(ThirdPersonCameraTest, WithoutATargetNothingIsSetUp)
{
    cam().target.clear();
    frames(3);
    EXPECT_EQ(cam().pivot(), nullptr);
    EXPECT_NEAR(glm::distance(object("/MainCamera").position(), eng::Vec3(0, 1.4f, -2.5f)), 0.0f, 1e-5f);
}

} // namespace
} // namespace game_testing
