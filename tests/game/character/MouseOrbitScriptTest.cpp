/*
 * Steers the orbit camera of the Level7 scene and compares its angles and pose with values worked
 * out by hand. A test stores the selected character, loads the scene, then steps frames of a
 * chosen length. Input takes two routes: axis values set on the device, and drag events sent
 * through the panel's EventTrigger, which raise and drop isDrag. The axes count only while that
 * flag is up.
 */
#include "game/runlevels/GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventTrigger.h"
#include "game/character/MouseOrbitScript.h"
#include "game/runlevels/SavedKeys.h"

namespace game_testing {
namespace {

using game::MouseOrbitScript;

class MouseOrbitScriptTest : public GameTest {
protected:
    // The selection is stored before the load, since the script picks its target from it while
    // setting up.
    void open(int selected = 1)
    {
        game::keys::SelectedBus.write(store(), selected);
        load("Level7");
        frames(1);
    }
    MouseOrbitScript& orbit() const { return component<MouseOrbitScript>("/MainCamera"); }
    float yaw() const { return static_cast<float>(number(orbit(), "x")); }
    float pitch() const { return static_cast<float>(number(orbit(), "y")); }
    void drag(eng::PointerEventData::Kind kind) const
    {
        eng::PointerEventData event;
        event.kind = kind;
        component<eng::EventTrigger>("/Canvas/DragPanel").dispatch(event);
    }
};

TEST_F(MouseOrbitScriptTest, SetUpTakesTheCameraAnglesTheSelectedCharacterAndFreezesTheBody)
{
    engine->setTimeScale(0.0f);
    open(2);
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
    EXPECT_NEAR(pitch(), 10.0f, 1e-3f);
    EXPECT_EQ(orbit().target.get(), &object("/Tiger2"));
    EXPECT_TRUE(component<eng::Rigidbody>("/MainCamera").freezeRotation);
}

TEST_F(MouseOrbitScriptTest, DraggingTurnsFiveDegreesPerAxisUnitWhateverTheFrameTime)
{
    for (float dt : {1.0f / 60.0f, 0.1f}) {
        SCOPED_TRACE(dt);
        open();
        const float yaw0 = yaw();
        const float pitch0 = pitch();
        // Held axes without a drag must leave the yaw alone. Once dragging, one frame adds 1.0 * 5
        // = 5 degrees of yaw and takes 0.5 * 2.4 = 1.2 degrees off the pitch, the same for both
        // frame times.
        input().setDeviceAxis("Mouse X", 1.0f);
        input().setDeviceAxis("Mouse Y", 0.5f);
        frames(1, dt);
        EXPECT_EQ(yaw(), yaw0);

        drag(eng::PointerEventData::Kind::Drag);
        EXPECT_TRUE(orbit().isDrag);
        frames(1, dt);
        EXPECT_NEAR(yaw(), yaw0 + 5.0f, 1e-4f);
        EXPECT_NEAR(pitch(), pitch0 - 1.2f, 1e-4f);
        frames(1, dt);
        EXPECT_NEAR(yaw(), yaw0 + 10.0f, 1e-4f);

        drag(eng::PointerEventData::Kind::EndDrag);
        EXPECT_FALSE(orbit().isDrag);
        frames(3, dt);
        EXPECT_NEAR(yaw(), yaw0 + 10.0f, 1e-4f);
        input().setDeviceAxis("Mouse X", 0.0f);
        input().setDeviceAxis("Mouse Y", 0.0f);
    }
}

TEST_F(MouseOrbitScriptTest, PitchStaysWithinItsLimitsAndYawGrowsWithoutBound)
{
    open();
    drag(eng::PointerEventData::Kind::Drag);
    // From a pitch of 10, each frame adds 10 * 2.4 = 24 degrees: 34, 58, then 82 cut to 80. The
    // opposite axis brings it from 80 to -20 within five frames, so ten leave it resting on the
    // limit.
    input().setDeviceAxis("Mouse Y", -10.0f);
    frames(10);
    EXPECT_EQ(pitch(), 80.0f);
    input().setDeviceAxis("Mouse Y", 10.0f);
    frames(10);
    EXPECT_EQ(pitch(), -20.0f);

    input().setDeviceAxis("Mouse Y", 0.0f);
    input().setDeviceAxis("Mouse X", 10.0f);
    // 20 frames * 10 units * 5 degrees make 1000, which would show any wrap into a full turn.
    frames(20);
    EXPECT_NEAR(yaw(), 1000.0f, 1e-2f);
    EXPECT_EQ(pitch(), -20.0f);
}

TEST_F(MouseOrbitScriptTest, AnIdleCameraCirclesOnceInTwelveSeconds)
{
    open();
    orbit().canRotate = true;
    orbit().rotateSpeed = 30.0f;
    frames(1, 0.02f);
    const float yaw0 = yaw();
    const eng::Vec3 wanted0 = orbit().position;
    // 300 frames * 0.02 s * 30 degrees per second make 180, so the z offset from the target
    // changes sign; 300 more close the circle.
    frames(300, 0.02f);
    EXPECT_NEAR(yaw() - yaw0, 180.0f, 1e-2f);
    const eng::Vec3 target = object("/Tiger1").position();
    EXPECT_NEAR(orbit().position.z - target.z, -(wanted0.z - target.z), 1e-2f);
    frames(300, 0.02f);
    EXPECT_NEAR(yaw() - yaw0, 360.0f, 1e-2f);
    EXPECT_NEAR(glm::length(orbit().position - wanted0), 0.0f, 1e-2f);

    // A drag stops the idle turn: ten more frames would otherwise add 6 degrees.
    drag(eng::PointerEventData::Kind::Drag);
    frames(10, 0.02f);
    EXPECT_NEAR(yaw() - yaw0, 360.0f, 1e-2f);
}

TEST_F(MouseOrbitScriptTest, TheCameraFollowsItsWantedPoseAndSnapsWhenTheRateIsHigh)
{
    open(2);
    const eng::Vec3 target = object("/Tiger2").position();
    const eng::Quat wanted = eng::quatFromEuler(eng::Vec3(10.0f, 0.0f, 0.0f));
    // The wanted position is the target plus the rotated offset of 10 units backwards; the camera
    // itself closes in on it over time.
    EXPECT_NEAR(glm::length(orbit().position - (wanted * eng::Vec3(0.0f, 0.0f, -10.0f) + target)), 0.0f, 1e-3f);

    eng::Object& camera = object("/MainCamera");
    const float before = glm::length(camera.position() - orbit().position);
    frames(1);
    EXPECT_LT(glm::length(camera.position() - orbit().position), before);

    orbit().lerpSpeed = 60.0f;
    frames(1);
    EXPECT_NEAR(glm::length(camera.position() - orbit().position), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(camera.rotation(), orbit().rotation)), 1.0f, 1e-6f);
}

TEST_F(MouseOrbitScriptTest, ScenePanelsCanDriveTheDragOperations)
{
    open();
    EXPECT_TRUE(engine->callOperation(orbit(), "OnPointerDrag"));
    EXPECT_TRUE(orbit().isDrag);
    EXPECT_TRUE(engine->callOperation(orbit(), "OnEndDrag"));
    EXPECT_FALSE(orbit().isDrag);
}

} // namespace
} // namespace game_testing
