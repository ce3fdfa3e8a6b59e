/*
 * Tests how the main camera is picked, how screen points become rays, and how particle and mesh
 * components behave once loaded. Each test builds its objects from inline JSON, then changes them
 * or runs frames, and reads the results back from the live components. Camera::main() is a lookup
 * with no argument, so its answer depends on the tags, activity and enabled flags that a test's
 * earlier lines have left behind.
 */
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/ParticleSystem.h"

#include "engine/services/ServiceTest.h"

#include <cmath>
#include <functional>

using namespace testing_support;
using eng::Vec2;
using eng::Vec3;

namespace {

using ServiceVisual = ServiceTest;

TEST_F(ServiceVisual, MainCameraRaysGoThroughTheScreenPoint)
{
    // 800 by 400 gives the aspect of 2 that the expected directions below are built on.
    engine->system<eng::UiSystem>().setScreenSize(Vec2(800.0f, 400.0f));
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Other", "components": [{"type": "Camera"}]},
      {"name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
      {"name": "Eye", "tag": "MainCamera", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Camera", "fieldOfView": 90, "nearClipPlane": 0.5}]}]})"));
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->object().name(), "Eye");

    // Yawed 90 degrees, the camera looks along +x and its right is -z. With 90 degrees vertical and
    // aspect 2, the screen's edges are 1 up and 2 to the right per unit ahead.
    struct Case {
        Vec2 point;
        Vec3 local;  // (right, up, forward) before normalising
    };
    // Screen y counts down from the top, so (800, 0) is the upper right corner. For (600, 200):
    // 600 / 400 - 1 is 0.5 of the half width, times aspect 2 is 1 to the right per unit ahead, and
    // the middle row gives 0 up.
    const std::vector<Case> cases = {
        {{400, 200}, {0, 0, 1}}, {{800, 0}, {2, 1, 1}}, {{0, 400}, {-2, -1, 1}}, {{600, 200}, {1, 0, 1}}};
    for (const Case& c : cases) {
        const eng::Ray ray = cam->screenPointToRay(c.point);
        const Vec3 world = glm::normalize(c.local.x * Vec3(0, 0, -1) + c.local.y * Vec3(0, 1, 0) + c.local.z * Vec3(1, 0, 0));
        EXPECT_NEAR(glm::distance(ray.direction, world), 0.0f, 1e-5f) << c.point.x << "," << c.point.y;
        // Only the part along the view direction is compared: a near plane puts each ray's origin
        // 0.5 ahead of the eye, however far to the side it starts.
        EXPECT_NEAR(glm::dot(ray.origin - Vec3(1, 2, 3), Vec3(1, 0, 0)), 0.5f, 1e-5f);  // on the near plane
    }

    // Eye was the only active, tagged camera. With it off, neither the untagged Other nor the
    // inactive Off may step in.
    cam->setEnabled(false);
    EXPECT_EQ(eng::Camera::main(), nullptr);
}

TEST_F(ServiceVisual, TheMainCameraFollowsEveryChangeThatPicksIt)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "First", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Second", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Plain", "components": [{"type": "Camera"}]}]})"));
    eng::Object& first = at("/First");
    eng::Object& second = at("/Second");
    eng::Object& plain = at("/Plain");
    // Turns the null of "no main camera" into a name, so that the steps can expect it like any
    // other.
    auto mainName = [] {
        const eng::Camera* camera = eng::Camera::main();
        return camera ? camera->object().name() : std::string("none");
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* main;
    };
    // The steps build on each other and cannot be reordered. Where several cameras qualify, the
    // earliest in the scene is expected: Second takes over from Plain once its camera is enabled
    // again, and First from Added at the end.
    const Step steps[] = {
        {"as loaded", [] {}, "First"},
        {"first untagged", [&] { first.setTag("Untagged"); }, "Second"},
        {"first tagged again", [&] { first.setTag("MainCamera"); }, "First"},
        {"first inactive", [&] { first.setActive(false); }, "Second"},
        {"second's camera disabled", [&] { second.getComponent<eng::Camera>()->setEnabled(false); }, "none"},
        {"plain tagged", [&] { plain.setTag("MainCamera"); }, "Plain"},
        {"second's camera enabled", [&] { second.getComponent<eng::Camera>()->setEnabled(true); }, "Second"},
        {"second destroyed", [&] { engine->destroy(second); }, "Plain"},
        {"plain destroyed", [&] { engine->destroy(plain); }, "none"},
        {"a camera added to a tagged object", [&] {
             // The tag is set before the camera exists, so here it is the adding of the component
             // that must change the choice.
             eng::Object& added = engine->createObject("Added");
             added.setTag("MainCamera");
             added.addComponent<eng::Camera>();
         }, "Added"},
        {"first active again", [&] { first.setActive(true); }, "First"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Checked before a frame has run, so the change must count at once, even after a destroy.
        // The second check shows that a frame does not undo it.
        EXPECT_EQ(mainName(), step.main);
        frames(1);
        EXPECT_EQ(mainName(), step.main);
    }
}

TEST_F(ServiceVisual, ParticlesPlayForTheirDurationUnlessLooping)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Burst", "position": [0, 1, 0], "components": [{"type": "ParticleSystem", "count": 12, "lifetime": 0.5, "duration": 1, "speed": 2}]},
      {"name": "Smoke", "components": [{"type": "ParticleSystem", "count": 3, "lifetime": 5, "duration": 0.5, "looping": true}]},
      {"name": "Ramp", "components": [{"type": "MeshRenderer", "mesh": "ramp", "color": "#ff8000"}]}]})"));
    auto& burst = component<eng::ParticleSystem>("/Burst");
    auto& smoke = component<eng::ParticleSystem>("/Smoke");
    // No frame has run yet: loading alone starts the system and throws out the first burst.
    EXPECT_TRUE(burst.isPlaying());
    ASSERT_EQ(burst.particles().size(), 12u);
    // 15 frames of 0.02 s are 0.3 s, short of the 0.5 s lifetime, so all 12 are still alive and
    // 0.6 from the start.
    frames(15, 0.02f);
    EXPECT_EQ(burst.particles().size(), 12u);
    for (const auto& p : burst.particles()) {
        EXPECT_NEAR(glm::distance(p.position, Vec3(0, 1, 0)), 2.0f * 0.3f, 1e-3f);  // thrown out at speed 2
    }
    frames(10, 0.02f);
    EXPECT_TRUE(burst.particles().empty());  // their half second is over
    EXPECT_TRUE(burst.isPlaying());
    // 15 + 10 + 25 frames make one second, the whole duration. Playing ends here, not when the
    // last particle died at half that time.
    frames(25, 0.02f);
    EXPECT_FALSE(burst.isPlaying());

    EXPECT_TRUE(smoke.isPlaying());
    // Bursts at 0, 0.5 and 1 s give 3 × 3, and a lifetime of 5 s means that none has died yet.
    EXPECT_EQ(smoke.particles().size(), 9u);  // a burst at the start and every half second
    smoke.stop();
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(smoke.particles().empty());

    auto& ramp = component<eng::MeshRenderer>("/Ramp");
    EXPECT_EQ(ramp.mesh, eng::MeshRenderer::Mesh::Ramp);
    // The green pair "80" is 128, so the colour is a plain division by 255 with no gamma curve
    // applied.
    EXPECT_NEAR(ramp.color.y, 128.0f / 255.0f, 1e-6f);
}

} // namespace
