// The draw list the scene drawer makes from scene objects built here, without a GPU.
#include "app/GameSetup.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SceneDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/LensFlare.h"
#include "engine/visual/Light.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/ParticleSystem.h"
#include "engine/visual/TextMesh.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives a test an engine with the game's systems but no loaded scene, so the draw list holds only
// what the test builds or loads itself. The usual order is to create objects, run a frame to lay
// them out and advance them, then build the list and check it.
class SceneDrawerList : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::registerAllTypes();
        dataDir_ = fs::path(WINDOW_ARTIFACTS_DIR) /
                   ("drawer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dataDir_);
        eng::EngineSettings settings = eng::defaultEngineSettings();
        settings.scenesDir = app::scenesDir();
        settings.dataDir = dataDir_;
        settings.echoLog = false;
        engine_ = std::make_unique<eng::Engine>(settings);
        app::installSystems(*engine_);
    }
    void TearDown() override
    {
        // The engine is closed before its data folder is removed.
        engine_.reset();
        fs::remove_all(dataDir_);
    }

    eng::Object& make(const std::string& name, eng::Object* parent = nullptr, eng::Vec3 at = eng::Vec3(0.0f))
    {
        eng::Object& o = engine_->createObject(name);
        // The parent is set before the position, so `at` is read in the parent's space; without a
        // parent it is a world position.
        if (parent) {
            o.setParent(parent, false);
        }
        o.setLocalPosition(at);
        return o;
    }

    // An element of `size` canvas units, its bottom left corner `at` units from the parent's.
    eng::Object& element(const std::string& name, eng::Object& parent, eng::Vec2 at, eng::Vec2 size)
    {
        eng::Object& o = make(name, &parent);
        auto& rt = o.addComponent<eng::RectTransform>();
        // With both anchors on one point sizeDelta is the whole size, and with that point and the
        // pivot at zero the position is a plain offset from the parent's corner.
        rt.anchorMin = rt.anchorMax = rt.pivot = eng::Vec2(0.0f);
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return o;
    }

    eng::Object& canvas(const std::string& name, int sortingOrder)
    {
        eng::Object& o = make(name);
        auto& rt = o.addComponent<eng::RectTransform>();
        // Anchors from 0 to 1 with no extra size stretch the canvas over the whole screen. The
        // 640x360 reference then sets how many pixels a unit takes.
        rt.anchorMin = eng::Vec2(0.0f);
        rt.anchorMax = eng::Vec2(1.0f);
        rt.sizeDelta = eng::Vec2(0.0f);
        auto& c = o.addComponent<eng::Canvas>();
        c.referenceResolution = eng::Vec2(640.0f, 360.0f);
        c.sortingOrder = sortingOrder;
        return o;
    }

    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    // One drawer serves all builds of a test, so anything wrongly kept from an earlier build shows
    // up in a later one.
    eng::SceneDrawer drawer_;
};

TEST_F(SceneDrawerList, TheWorldComesFromTheMainCameraAndTheActiveVisuals)
{
    // Created before the tagged camera and placed elsewhere, so simply taking the first camera
    // found would give position (9, 9, 9).
    eng::Object& other = make("Other camera", nullptr, eng::Vec3(9.0f));
    other.addComponent<eng::Camera>();
    eng::Object& eye = make("Eye", nullptr, eng::Vec3(0.0f, 2.0f, -5.0f));
    eye.setTag("MainCamera");
    auto& camera = eye.addComponent<eng::Camera>();
    camera.fieldOfView = 45.0f;
    camera.farClipPlane = 300.0f;

    eng::Object& sky = make("Sky");
    auto& env = sky.addComponent<eng::Environment>();
    env.skyTop = eng::Vec4(0.1f, 0.2f, 0.3f, 1.0f);
    env.fog = false;
    eng::Object& sun = make("Sun");
    sun.setEulerAngles(eng::Vec3(90.0f, 0.0f, 0.0f));
    auto& light = sun.addComponent<eng::Light>();
    // The list carries colour times intensity: (1, 0.5, 0.25) at 2 becomes (2, 1, 0.5).
    light.color = eng::Vec4(1.0f, 0.5f, 0.25f, 1.0f);
    light.intensity = 2.0f;

    eng::Object& holder = make("Holder", nullptr, eng::Vec3(1.0f, 0.0f, 0.0f));
    holder.setLocalScale(eng::Vec3(2.0f));
    // The holder's scale also stretches the child's offset: 1 + 2 * 1 puts the road at x = 3 in
    // the world.
    auto& mesh = make("Road", &holder, eng::Vec3(1.0f, 0.0f, 0.0f)).addComponent<eng::MeshRenderer>();
    mesh.mesh = eng::MeshRenderer::Mesh::Ramp;
    mesh.striped = true;
    mesh.setTextureOffset(eng::Vec2(0.0f, 0.25f));
    // Two separate ways to leave a mesh out: this one disables the component, the next deactivates
    // the whole object. Only the road may remain of the three.
    make("Off").addComponent<eng::MeshRenderer>().setEnabled(false);
    make("Hidden").addComponent<eng::MeshRenderer>().object().setActive(false);

    // The eye stands at z = -5 looking along +z, so z = 20 lies in front of it and z = -20 behind.
    make("Ahead", nullptr, eng::Vec3(0.0f, 2.0f, 20.0f)).addComponent<eng::LensFlare>().brightness = 0.5f;
    make("Behind", nullptr, eng::Vec3(0.0f, 2.0f, -20.0f)).addComponent<eng::LensFlare>();
    make("Dark", nullptr, eng::Vec3(0.0f, 2.0f, 30.0f)).addComponent<eng::LensFlare>().setEnabled(false);

    auto& burst = make("Burst").addComponent<eng::ParticleSystem>();
    // Stopped before the count changes, so that play() starts a burst with the 8 particles
    // expected below.
    burst.stop();
    burst.count = 8;
    burst.play();
    make("Label", nullptr, eng::Vec3(0.0f, 3.0f, 0.0f)).addComponent<eng::TextMesh>().setText("TIGER");
    // A label without text must add nothing to the list.
    make("Blank").addComponent<eng::TextMesh>();

    // This single long step ages the burst by 0.25 s, which the faded alpha of 0.75 below depends
    // on; another step length needs another expected value.
    engine_->frame(0.25f);
    const eng::gfx::DrawList& list = drawer_.build(*engine_, 800, 400);

    EXPECT_EQ(list.camera.position, eng::Vec3(0.0f, 2.0f, -5.0f)) << "the tagged camera, not the first one";
    EXPECT_FLOAT_EQ(list.camera.fieldOfView, 45.0f);
    EXPECT_FLOAT_EQ(list.camera.farClip, 300.0f);
    EXPECT_FLOAT_EQ(list.camera.aspect, 2.0f);
    EXPECT_EQ(list.environment.skyTop, eng::Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(list.environment.fogEnd, 0.0f) << "fog off";
    EXPECT_NEAR(list.environment.lightDirection.y, -1.0f, 1e-5f) << "a sun pitched 90 degrees shines down";
    EXPECT_EQ(list.environment.lightColour, eng::Vec3(2.0f, 1.0f, 0.5f));

    ASSERT_EQ(list.meshes.size(), 1u);
    const eng::gfx::MeshItem& road = list.meshes[0];
    EXPECT_EQ(road.primitive, eng::gfx::Primitive::Ramp);
    EXPECT_EQ(road.position, eng::Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(road.scale, eng::Vec3(2.0f));
    EXPECT_TRUE(road.stripes);
    EXPECT_EQ(road.textureOffset, eng::Vec2(0.0f, 0.25f));

    ASSERT_EQ(list.flares.size(), 1u) << "the one behind the camera and the disabled one are left out";
    EXPECT_EQ(list.flares[0].position, eng::Vec3(0.0f, 2.0f, 20.0f));
    EXPECT_FLOAT_EQ(list.flares[0].size, 80.0f);

    ASSERT_EQ(list.particles.size(), 8u);
    EXPECT_NEAR(list.particles[0].colour.w, 0.75f, 1e-4f) << "a quarter of its life gone, a quarter faded";
    ASSERT_EQ(list.labels.size(), 1u);
    EXPECT_EQ(list.labels[0].text, "TIGER");

    // Without a camera and a sky of its own, a later frame gets the defaults, not the last ones.
    engine_->destroy(eye);
    engine_->destroy(other);
    engine_->destroy(sky);
    engine_->frame(1.0f / 60.0f);
    const eng::gfx::DrawList& bare = drawer_.build(*engine_, 800, 400);
    EXPECT_EQ(bare.camera.position, eng::gfx::Camera{}.position);
    EXPECT_EQ(bare.environment.skyTop, eng::gfx::Environment{}.skyTop);
    EXPECT_EQ(bare.environment.fogEnd, eng::gfx::Environment{}.fogEnd);
}

// A model's parts are placed, turned and scaled with their object, one mesh each; a malformed part
// fails the scene load with its place in the file.
TEST_F(SceneDrawerList, AModelDrawsEachPartInItsObjectsSpace)
{
    const fs::path file = dataDir_ / "model.json";
    fs::create_directories(dataDir_);
    // Wraps the parts in a scene with one object at (1, 2, 3), turned 90 degrees about y and
    // scaled by 2. The model is that object's first component, hence the "/components/0/parts"
    // looked for in the errors.
    const auto write = [&](const std::string& parts) {
        std::ofstream(file) << R"({"objects": [{"name": "Leg", "position": [1, 2, 3], "rotation": [0, 90, 0],
            "scale": [2, 2, 2], "components": [{"type": "ModelRenderer", "parts": )" << parts << "}]}]}";
    };
    write(R"([{"mesh": "box", "color": "#ff0000", "size": [0.2, 0.5, 0.2], "position": [0, -0.25, 0.5]},
              {"mesh": "sphere", "position": [0, 0, 1], "rotation": [0, 0, 90]}])");
    ASSERT_TRUE(engine_->loadSceneFileNow(file));
    const eng::gfx::DrawList& list = drawer_.build(*engine_, 800, 400);
    ASSERT_EQ(list.meshes.size(), 2u);
    const eng::gfx::MeshItem& limb = list.meshes[0];
    EXPECT_EQ(limb.primitive, eng::gfx::Primitive::Box);
    EXPECT_NEAR(limb.colour.x, 1.0f, 1e-6f);
    EXPECT_NEAR(limb.colour.y, 0.0f, 1e-6f);
    // The part's offset (0, -0.25, 0.5) doubles to (0, -0.5, 1), the yaw turns +z into +x giving
    // (1, -0.5, 0), and adding (1, 2, 3) gives (2, 1.5, 3).
    EXPECT_NEAR(glm::length(limb.position - eng::Vec3(2.0f, 1.5f, 3.0f)), 0.0f, 1e-4f) << "turned a quarter right, twice as big";
    // The object's scale and the part's own size stay separate in the item; neither is multiplied
    // into the other.
    EXPECT_NEAR(glm::length(limb.scale - eng::Vec3(2.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(limb.size - eng::Vec3(0.2f, 0.5f, 0.2f)), 0.0f, 1e-6f);
    const eng::gfx::MeshItem& ball = list.meshes[1];
    EXPECT_EQ(ball.primitive, eng::gfx::Primitive::Sphere);
    // The part's roll takes x to y, which the yaw about y leaves alone. On the next line z is
    // untouched by the roll and goes to x by the yaw. Applying the two in the opposite order would
    // fail both checks.
    EXPECT_NEAR(glm::length(ball.rotation * eng::Vec3(1, 0, 0) - eng::Vec3(0, 1, 0)), 0.0f, 1e-4f) << "the part's roll";
    EXPECT_NEAR(glm::length(ball.rotation * eng::Vec3(0, 0, 1) - eng::Vec3(1, 0, 0)), 0.0f, 1e-4f) << "then the object's yaw";

    // An unknown mesh name, an unknown key (the parts use "color") and an entry that is not an
    // object.
    for (const char* bad : {R"([{"mesh": "teapot"}])", R"([{"colour": "#ff0000"}])", R"([3])"}) {
        write(bad);
        // Only lines logged from here on count, so the error of an earlier bad file cannot pass
        // for this one's.
        const size_t before = engine_->log().lines().size();
        EXPECT_FALSE(engine_->loadSceneFileNow(file)) << bad;
        bool named = false;
        for (size_t i = before; i < engine_->log().lines().size(); ++i) {
            named = named || engine_->log().lines()[i].find("/components/0/parts") != std::string::npos;
        }
        EXPECT_TRUE(named) << bad << ": the error names the field";
    }
}

TEST_F(SceneDrawerList, CanvasesDrawInSortingOrderWithChildrenOverParents)
{
    // 640x360 reference on a 1280x720 frame: two pixels per unit.
    eng::Object& top = canvas("Top", 1);
    eng::Object& bottom = canvas("Bottom", 0);
    eng::Object& hiddenCanvas = canvas("Hidden", 2);
    hiddenCanvas.getComponent<eng::Canvas>()->setEnabled(false);

    eng::Object& panel = element("Panel", bottom, eng::Vec2(10.0f, 20.0f), eng::Vec2(100.0f, 50.0f));
    panel.addComponent<eng::Image>().color = eng::Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    auto& caption = element("Caption", panel, eng::Vec2(0.0f), eng::Vec2(100.0f, 50.0f)).addComponent<eng::Text>();
    caption.setText("GO");
    caption.fontSize = 20;
    caption.alignment = eng::Text::Alignment::LowerRight;
    element("Over", top, eng::Vec2(0.0f), eng::Vec2(10.0f, 10.0f)).addComponent<eng::Image>();
    element("Unseen", hiddenCanvas, eng::Vec2(0.0f), eng::Vec2(10.0f, 10.0f)).addComponent<eng::Image>();
    element("Off", bottom, eng::Vec2(0.0f), eng::Vec2(10.0f, 10.0f)).addComponent<eng::Image>().setEnabled(false);

    eng::Object& bar = element("Bar", top, eng::Vec2(100.0f, 100.0f), eng::Vec2(200.0f, 10.0f));
    auto& slider = bar.addComponent<eng::Slider>();
    // A value of 1 on a range up to 4 fills a quarter of the bar, the 0.25 expected below.
    slider.maxValue = 4.0f;
    slider.setValue(1.0f);

    engine_->frame(1.0f / 60.0f);
    const eng::gfx::DrawList& list = drawer_.build(*engine_, 1280, 720);

    // Panel, caption and Over, then the slider's back, fill and handle. The disabled canvas's
    // child and the disabled image add nothing.
    ASSERT_EQ(list.ui.size(), 6u);
    const auto& red = std::get<eng::gfx::UiRect>(list.ui[0]);
    EXPECT_EQ(red.colour, eng::Vec4(1.0f, 0.0f, 0.0f, 1.0f)) << "the lower canvas first";
    EXPECT_FLOAT_EQ(red.rect.x, 20.0f);
    // Canvas units count up from the bottom, frame pixels down from the top. The panel's upper
    // edge is at 20 + 50 = 70 units, or 140 pixels, above the bottom, so its rect starts at 580.
    EXPECT_FLOAT_EQ(red.rect.y, 720.0f - 140.0f);
    EXPECT_FLOAT_EQ(red.rect.width, 200.0f);
    // std::get throws when the entry is of the other kind, which fails the test, so these lines
    // check the order of rects and texts as well.
    const auto& go = std::get<eng::gfx::UiText>(list.ui[1]);
    EXPECT_EQ(go.text, "GO") << "a child over its parent";
    EXPECT_FLOAT_EQ(go.fontSize, 40.0f) << "the font scales with the canvas";
    EXPECT_EQ(go.horizontal, eng::gfx::HAlign::Right);
    EXPECT_EQ(go.vertical, eng::gfx::VAlign::Bottom);
    EXPECT_TRUE(std::holds_alternative<eng::gfx::UiRect>(list.ui[2])) << "then the upper canvas";

    // A slider with neither a picture nor a fill rect of its own gets both, then its handle.
    const auto& back = std::get<eng::gfx::UiRect>(list.ui[3]);
    const auto& fill = std::get<eng::gfx::UiRect>(list.ui[4]);
    const auto& handle = std::get<eng::gfx::UiRect>(list.ui[5]);
    EXPECT_FLOAT_EQ(back.fill, 1.0f);
    EXPECT_FLOAT_EQ(fill.fill, 0.25f);
    // The bar starts at 100 units, pixel 200, and is 400 pixels wide; a quarter along it is 300.
    EXPECT_FLOAT_EQ(handle.rect.x + handle.rect.width / 2, 200.0f + 400.0f * 0.25f) << "at the end of the fill";
    // The bar's middle is 100 + 5 = 105 units up, which is 210 pixels above the bottom.
    EXPECT_FLOAT_EQ(handle.rect.y + handle.rect.height / 2, 720.0f - 210.0f);
}

TEST_F(SceneDrawerList, NamedSpritesAreGeneratedShapesOrFlatColours)
{
    eng::Object& screen = canvas("Screen", 0);
    element("Coin", screen, eng::Vec2(0.0f), eng::Vec2(20.0f, 20.0f)).addComponent<eng::Image>().setSprite({"coin_gold"});
    // Differs from the first name only in case, yet must count as a name of its own.
    element("Coin2", screen, eng::Vec2(30.0f, 0.0f), eng::Vec2(20.0f, 20.0f)).addComponent<eng::Image>().setSprite({"Coin_Gold"});
    element("Again", screen, eng::Vec2(60.0f, 0.0f), eng::Vec2(20.0f, 20.0f)).addComponent<eng::Image>().setSprite({"coin_gold"});
    element("Plain", screen, eng::Vec2(90.0f, 0.0f), eng::Vec2(20.0f, 20.0f)).addComponent<eng::Image>().setSprite({"panel_bg"});
    engine_->frame(1.0f / 60.0f);
    const eng::gfx::DrawList& list = drawer_.build(*engine_, 1280, 720);
    ASSERT_EQ(list.ui.size(), 4u);
    const auto& coin = std::get<eng::gfx::UiRect>(list.ui[0]).sprite;
    ASSERT_NE(coin, nullptr);
    const eng::gfx::Image& disc = coin->image;
    ASSERT_EQ(disc.rgba.size(), static_cast<size_t>(disc.width) * disc.height * 4);
    // Rows are packed with four bytes a pixel, as the size check above confirms; offset 3 is
    // alpha.
    const auto alpha = [&disc](int x, int y) { return disc.rgba[(static_cast<size_t>(y) * disc.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(disc.width / 2, disc.height / 2), 255) << "a round coin: solid in the middle";
    EXPECT_EQ(alpha(0, 0), 0) << "and clear in the corners";
    EXPECT_NE(std::get<eng::gfx::UiRect>(list.ui[1]).sprite->id, coin->id) << "each name has its own texture";
    // The pointers themselves are compared: the same name must give the very same sprite object,
    // not an equal copy.
    EXPECT_EQ(std::get<eng::gfx::UiRect>(list.ui[2]).sprite, coin) << "made once per name";
    EXPECT_EQ(std::get<eng::gfx::UiRect>(list.ui[3]).sprite, nullptr) << "an unknown picture is a flat colour";
}

} // namespace

// A weightless body gliding at 3 m/s along x, with a mesh, a carried child mesh and a following camera,
// drawn at 60 frames a second over 50 physics steps a second.
class SmoothDrawing : public SceneDrawerList {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kSpeed = 3.0f;

    void SetUp() override
    {
        // The base class creates the engine that make() needs.
        SceneDrawerList::SetUp();
        // The tests pick meshes by index: 0 is the car, 1 the roof and 2 the post. Adding a mesh
        // or changing the order here shifts those indices.
        body_ = &make("Car", nullptr, eng::Vec3(0.0f, 1.0f, 0.0f));
        body_->addComponent<eng::MeshRenderer>();
        body_->addComponent<eng::BoxCollider>();
        rb_ = &body_->addComponent<eng::Rigidbody>();
        // Without gravity the car stays at height 1, so the roof, one unit above it, is expected
        // at 2.
        rb_->useGravity = false;
        make("Roof", body_, eng::Vec3(0.0f, 1.0f, 0.0f)).addComponent<eng::MeshRenderer>();
        make("Post", nullptr, eng::Vec3(5.0f, 0.0f, 2.0f)).addComponent<eng::MeshRenderer>();
        eng::Object& eye = make("Eye", nullptr, eng::Vec3(0.0f, 3.0f, -6.0f));
        eye.setTag("MainCamera");
        eye.addComponent<eng::Camera>();
        // The camera follows the car, so any gap between the car's drawn place and its transform
        // must show up in the drawn camera as well.
        eye.addComponent<eng::VehicleCameraController>().target.set(body_);
        camera_ = &eye;
        engine_->frame(kFrame);
        rb_->setVelocity(eng::Vec3(kSpeed, 0.0f, 0.0f));
    }

    // Builds the list for the present moment without advancing time. It returns a reference, so
    // values to be compared across frames are copied out first.
    const eng::gfx::DrawList& draw() { return drawer_.build(*engine_, 320, 200); }

    eng::Object* body_ = nullptr;
    eng::Object* camera_ = nullptr;
    eng::Rigidbody* rb_ = nullptr;
};

TEST_F(SmoothDrawing, ABodyAndItsCameraAdvanceEvenlyWhileItsTransformStaysTheStepPose)
{
    eng::PhysicsWorld& world = engine_->system<eng::Physics>().world();
    // With steps of 0.02 s, these 0.05 s bring at least two steps, so the drawn place has two step
    // poses to lie between.
    for (int i = 0; i < 3; ++i) {
        engine_->frame(kFrame);
    }
    float lastDrawn = draw().meshes[0].position.x;
    int framesWithoutStep = 0;
    for (int i = 0; i < 30; ++i) {
        const float before = body_->position().x;
        engine_->frame(kFrame);
        // Thirty frames last 0.5 s but hold only about 25 steps, so about five of them leave the
        // transform where it was.
        framesWithoutStep += body_->position().x == before ? 1 : 0;
        const eng::gfx::DrawList& list = draw();
        const float drawn = list.meshes[0].position.x;
        // The drawn car moves 3 / 60 = 0.05 in a frame, although the transform jumps by 3 / 50 =
        // 0.06 on a step and by nothing in between.
        EXPECT_NEAR(drawn - lastDrawn, kSpeed * kFrame, 1e-3f) << "frame " << i;
        EXPECT_EQ(body_->position(), world.position(rb_->body())) << "the transform is the step's, frame " << i;
        EXPECT_NEAR(list.meshes[1].position.x, drawn, 1e-5f) << "the child rides with the drawn body";
        EXPECT_NEAR(list.meshes[1].position.y, 2.0f, 1e-5f);
        // The camera's drawn place must differ from its transform by as much as the car's does;
        // otherwise the car would jitter in the picture.
        EXPECT_NEAR(list.camera.position.x - camera_->position().x, drawn - body_->position().x, 1e-4f)
            << "the camera follows the drawn body, frame " << i;
        lastDrawn = drawn;
    }
    EXPECT_GT(framesWithoutStep, 0) << "the transform stands still on frames without a step";
}

TEST_F(SmoothDrawing, ATeleportDrawsAtOnceAndAnObjectWithoutBodyAtItsTransform)
{
    // Gets the car gliding first, so there are earlier step poses, around x = 0.5, that a wrong
    // blend could draw from.
    for (int i = 0; i < 10; ++i) {
        engine_->frame(kFrame);
    }
    body_->setPosition(eng::Vec3(100.0f, 1.0f, 0.0f));
    // No frame runs between the move and this draw, so the new place must come from the transform
    // alone.
    EXPECT_EQ(draw().meshes[0].position, eng::Vec3(100.0f, 1.0f, 0.0f)) << "moved by code after the step";
    for (int i = 0; i < 3; ++i) {
        engine_->frame(kFrame);
        const float drawn = draw().meshes[0].position.x;
        // Blending with the old place would land far below 100. The upper bound keeps the drawn
        // car from running ahead of its latest step.
        EXPECT_GE(drawn, 100.0f) << "never drawn on the way from the old place, frame " << i;
        EXPECT_LE(drawn, body_->position().x + 1e-4f);
    }
    // The post has no rigid body, so it is drawn exactly where its transform puts it.
    EXPECT_EQ(draw().meshes[2].position, eng::Vec3(5.0f, 0.0f, 2.0f));
}
