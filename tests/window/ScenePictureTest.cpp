// Pictures of the game's screens drawn offscreen through the scene drawer, checked at the places of
// known interface elements. Rects are in pixels of a 1280x720 frame; the menus' canvas has a
// 1280x720 reference, so one canvas unit is one pixel and the rects follow from the scene files.
#include "app/GameSetup.h"
#include "app/window/GpuView.h"
#include "app/window/ScenePainter.h"
#include "app/window/WindowApp.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/visual/Environment.h"
#include "engine/anim/PoseRig.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"

#include "window/OffscreenScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Rgb {
    int r, g, b;
};

Rgb hex(const char* text)
{
    const unsigned long v = std::strtoul(text + 1, nullptr, 16);
    return Rgb{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
}

// A colour seen through a black overlay of this opacity.
Rgb dimmed(Rgb c, float opacity)
{
    const float k = 1.0f - opacity;
    return Rgb{static_cast<int>(std::lround(c.r * k)), static_cast<int>(std::lround(c.g * k)),
               static_cast<int>(std::lround(c.b * k))};
}

struct Box {
    int x0, y0, x1, y1; // pixels, x1 and y1 outside
};

// A rect given by its centre and size.
Box centred(int cx, int cy, int w, int h) { return Box{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

Box inset(Box b, int by) { return Box{b.x0 + by, b.y0 + by, b.x1 - by, b.y1 - by}; }

// A strip inside a button's left edge, clear of its rounded corners and its caption.
Box leftEdge(Box b) { return Box{b.x0 + 3, b.y0 + 18, b.x0 + 11, b.y1 - 18}; }

Rgb at(const eng::gfx::Image& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

template <class Pred>
double fraction(const eng::gfx::Image& image, Box box, Pred pred)
{
    int hits = 0;
    int all = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            hits += pred(at(image, x, y)) ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(hits) / all : 0.0;
}

double fractionNear(const eng::gfx::Image& image, Box box, Rgb colour, int tolerance = 4)
{
    return fraction(image, box, [&](Rgb c) { return near(c, colour, tolerance); });
}

fs::path artifacts()
{
    const fs::path dir = fs::path(WINDOW_ARTIFACTS_DIR);
    fs::create_directories(dir);
    return dir;
}

class ScenePicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app::registerAllTypes();
        std::string error;
        view_ = app::GpuView::offscreen(kWidth, kHeight, error);
        reason_ = error;
    }
    static void TearDownTestSuite() { view_.reset(); }

    void SetUp() override
    {
        if (!view_) {
            GTEST_SKIP() << "no offscreen GL context: " << reason_;
        }
        dataDir_ = testing_support::freshDataDir("data-");
        engine_ = testing_support::sceneEngine(dataDir_);
        painter_ = std::make_unique<app::ScenePainter>(*view_);
    }

    void TearDown() override
    {
        painter_.reset();
        engine_.reset();
        if (!dataDir_.empty()) {
            fs::remove_all(dataDir_);
        }
    }

    bool sceneExists(const std::string& name) const
    {
        const eng::SceneEntry* entry = engine_->sceneList().at(engine_->sceneList().indexOf(name));
        return entry && fs::exists(entry->file);
    }

    void load(const std::string& name, int frames = 5)
    {
        ASSERT_TRUE(engine_->loadSceneNow(name)) << name;
        for (int i = 0; i < frames; ++i) {
            engine_->frame(1.0f / 60.0f);
        }
    }

    // Draws the current scene and keeps the picture under the build folder.
    eng::gfx::Image picture(const std::string& file, const eng::PointerState& pointer = {})
    {
        return testing_support::picture(*view_, *painter_, *engine_, file, pointer);
    }

    eng::Object& object(const std::string& path)
    {
        eng::Object* o = engine_->scene().findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    static inline std::unique_ptr<app::GpuView> view_;
    static inline std::string reason_;
    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<app::ScenePainter> painter_;
};

// MainMenu.json: the play button at (0, -40) from the centre, 380x116; the small buttons at
// y -200, 260x84, x -300 / 0 / 300; the quit button at (-110, -60) from the top right, 180x72.
const Box kPlay = centred(640, 400, 380, 116);
const Box kRate = centred(340, 560, 260, 84);
const Box kMore = centred(640, 560, 260, 84);
const Box kFollow = centred(940, 560, 260, 84);
const Box kQuit = centred(1170, 60, 180, 72);
const Box kTitle = centred(640, 150, 1100, 140);
// A patch of the green background between the second and third stripes.
const Box kBackground{400, 620, 520, 680};
// The first stripe: 44 wide at x -520 from the centre.
const Box kStripe{100, 620, 140, 680};

TEST_F(ScenePicture, MainMenuShowsItsButtonsTitleAndBackground)
{
    load("MainMenu");
    const eng::gfx::Image image = picture("MainMenu.png");
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    const Rgb green = hex("#1f4e3d");
    EXPECT_GT(fractionNear(image, kBackground, green), 0.98);
    EXPECT_GT(fractionNear(image, kStripe, dimmed(green, 0x26 / 255.0f)), 0.98) << "the stripes lie over the background";

    // Each button's colour fills it away from its corners and caption.
    struct Case {
        const char* name;
        Box box;
        const char* colour;
    };
    const Case buttons[] = {
        {"PlayButton", kPlay, "#f28c28"},   {"RateButton", kRate, "#3a86ff"}, {"MoreAppsButton", kMore, "#2bb673"},
        {"FacebookButton", kFollow, "#8e5bd9"}, {"QuitButton", kQuit, "#e5484d"},
    };
    for (const Case& c : buttons) {
        EXPECT_GT(fractionNear(image, leftEdge(c.box), hex(c.colour)), 0.95) << c.name;
        // The white caption is drawn over the button, inside it.
        const double white = fractionNear(image, inset(c.box, 8), Rgb{255, 255, 255}, 24);
        EXPECT_GT(white, 0.03) << c.name << " has no caption";
        EXPECT_LT(white, 0.5) << c.name;
    }
    // The buttons have rounded corners: the very corner pixel shows what lies under it.
    EXPECT_FALSE(near(at(image, kPlay.x0, kPlay.y0), hex("#f28c28"), 30));

    const double gold = fractionNear(image, kTitle, hex("#f5c542"), 12);
    EXPECT_GT(gold, 0.08) << "the title is drawn";
    EXPECT_EQ(fractionNear(image, kBackground, hex("#f5c542"), 40), 0.0);
}

// A scene change fades in from black: half-way through the fade the menu shows at half its
// brightness, and then in full.
TEST_F(ScenePicture, ANewSceneFadesInFromBlack)
{
    load("MainMenu");
    const Rgb green = hex("#1f4e3d");
    EXPECT_GT(fractionNear(picture("MainMenu-NoFade.png"), kBackground, green), 0.98) << "the first scene shows at once";
    // The fade takes 0.4 s of real time from the frame the new scene goes live.
    load("MainMenu", 12);
    EXPECT_GT(fractionNear(picture("MainMenu-HalfFaded.png"), kBackground, dimmed(green, 0.5f), 3), 0.98);
    for (int i = 0; i < 20; ++i) {
        engine_->frame(1.0f / 60.0f);
    }
    EXPECT_GT(fractionNear(picture("MainMenu-FadedIn.png"), kBackground, green), 0.98);
}

TEST_F(ScenePicture, ADialogDrawsOverTheMenuWithItsCardAndBand)
{
    load("MainMenu");
    object("/Canvas/RateUsDialog").setActive(true);
    object("/Canvas/MainMenuButtons").setActive(false);
    engine_->frame(1.0f / 60.0f);
    const eng::gfx::Image image = picture("MainMenu-RateDialog.png");

    // MenuDialog.json: a 0xb3 black veil over the screen, a 720x420 card in the middle, an orange
    // band of 12 along its top 6 below the edge; the dialog's title and its two buttons on the card.
    EXPECT_GT(fractionNear(image, kBackground, dimmed(hex("#1f4e3d"), 0xb3 / 255.0f), 3), 0.98);
    const Box card = centred(640, 360, 720, 420);
    EXPECT_GT(fractionNear(image, Box{card.x0 + 20, card.y0 + 190, card.x0 + 60, card.y1 - 20}, hex("#1d2b4a")), 0.95);
    EXPECT_GT(fractionNear(image, Box{card.x0 + 40, card.y0 + 8, card.x1 - 40, card.y0 + 16}, hex("#f28c28")), 0.95)
        << "the band, a child of the card, is drawn over it";
    EXPECT_GT(fractionNear(image, centred(640, 240, 640, 70), hex("#f5c542"), 12), 0.05) << "the dialog's title";
    EXPECT_GT(fractionNear(image, centred(500, 470, 200, 60), hex("#2bb673")), 0.5) << "the RATE button";
    EXPECT_GT(fractionNear(image, centred(780, 470, 200, 60), hex("#3a86ff")), 0.5) << "the LATER button";
    EXPECT_EQ(fractionNear(image, inset(kPlay, 20), hex("#f28c28"), 20), 0.0) << "the hidden menu buttons are not drawn";
}

TEST_F(ScenePicture, AButtonHeldUnderThePointerLooksPressed)
{
    load("MainMenu");
    const eng::Vec2 onPlay(470.0f, 400.0f);
    engine_->system<eng::UiSystem>().pointerDown(onPlay);
    const Box edge = leftEdge(kPlay);
    const Box other = leftEdge(kRate);

    const eng::gfx::Image held = picture("MainMenu-PlayHeld.png", eng::PointerState{true, onPlay});
    const Rgb orange = hex("#f28c28");
    const Rgb darker = at(held, edge.x0 + 4, 400);
    EXPECT_LT(darker.r, orange.r - 20);
    EXPECT_LT(darker.g, orange.g - 15);
    EXPECT_GT(fractionNear(held, edge, darker, 2), 0.95) << "the whole plate darkens";
    EXPECT_GT(fractionNear(held, other, hex("#3a86ff")), 0.95) << "the other buttons keep their colour";

    // Slid off the button while still held, it looks released.
    const eng::gfx::Image away = picture("MainMenu-PlayHeldAway.png", eng::PointerState{true, eng::Vec2(640.0f, 660.0f)});
    EXPECT_GT(fractionNear(away, edge, orange), 0.95);
    engine_->system<eng::UiSystem>().pointerUp(eng::Vec2(640.0f, 660.0f));
}

TEST_F(ScenePicture, TheShopShowsTheCatInThe3DViewUnderItsButtons)
{
    load("BusSelection", 10);
    const eng::gfx::Image image = picture("BusSelection.png");

    // BusSelection.json: BACK at (110, -60) from the top left, 180x72; SELECT at (-180, 95) from the
    // bottom right, 280x90; the cash panel at (-160, -60) from the top right with its gold text.
    const Box back = centred(110, 60, 180, 72);
    const Box select = centred(1100, 625, 280, 90);
    EXPECT_GT(fractionNear(image, leftEdge(back), hex("#1d2b4a")), 0.95);
    EXPECT_GT(fractionNear(image, leftEdge(select), hex("#f28c28")), 0.95);
    EXPECT_GT(fractionNear(image, inset(select, 8), Rgb{255, 255, 255}, 24), 0.03) << "SELECT caption";
    EXPECT_GT(fractionNear(image, centred(1150, 60, 170, 60), hex("#f5c542"), 16), 0.02) << "the cash amount";
    EXPECT_GT(fractionNear(image, centred(640, 60, 900, 100), hex("#f5c542"), 12), 0.05) << "CHOOSE YOUR CAT";

    // The tiger on its platform: warm lit fur in the middle of the screen, over a dark blue sky.
    const Box middle{440, 200, 840, 520};
    const double fur = fraction(image, middle, [](Rgb c) { return c.r > 120 && c.r > c.g + 40 && c.g > c.b; });
    EXPECT_GT(fur, 0.04) << "the cat is drawn";
    const double sky = fraction(image, Box{60, 190, 380, 220}, [](Rgb c) { return c.b > c.r + 20 && c.b > c.g; });
    EXPECT_GT(sky, 0.9) << "the sky behind it is blue";
}

TEST_F(ScenePicture, ARunLevelDrawsItsWorldAroundTheCentre)
{
    if (!sceneExists("Level1")) {
        GTEST_SKIP() << "there is no Level1 scene yet";
    }
    load("Level1", 30);
    picture("Level1.png");
    // The level's interface covers much of the middle: look at the world alone.
    for (eng::Component* c : engine_->scene().components()) {
        if (auto* canvas = dynamic_cast<eng::Canvas*>(c)) {
            canvas->setEnabled(false);
        }
    }
    const eng::gfx::Image image = picture("Level1-world.png");
    const eng::Environment* env = engine_->findFirst<eng::Environment>();
    ASSERT_NE(env, nullptr);
    // Anything in the middle that is not on the sky's gradient is the world.
    const auto skyLike = [env](Rgb c) {
        for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
            const eng::Vec4 s = env->skyBottom + (env->skyTop - env->skyBottom) * t;
            if (near(c, Rgb{static_cast<int>(s.x * 255), static_cast<int>(s.y * 255), static_cast<int>(s.z * 255)}, 10)) {
                return true;
            }
        }
        return false;
    };
    const double world = fraction(image, Box{440, 240, 840, 480}, [&](Rgb c) { return !skyLike(c); });
    EXPECT_GT(world, 0.3);
}

// Level1's tiger seen from its side: how wide, in pixels, the orange fur spreads in a band just above
// its lowest orange row, where only its legs are.
int legSpan(const eng::gfx::Image& image)
{
    const auto fur = [](Rgb c) { return c.r > 120 && c.g > 0.4 * c.r && c.g < 0.75 * c.r && c.b < 0.35 * c.r; };
    int bottom = -1;
    for (int y = kHeight - 1; y >= 0 && bottom < 0; --y) {
        int n = 0;
        for (int x = 0; x < kWidth; ++x) {
            n += fur(at(image, x, y)) ? 1 : 0;
        }
        bottom = n >= 6 ? y : -1;
    }
    int left = kWidth;
    int right = -1;
    for (int y = bottom - 20; y <= bottom; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (fur(at(image, x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right - left;
}

TEST_F(ScenePicture, TheCatRunsWithItsLegsApartOverItsShadow)
{
    if (!sceneExists("Level1")) {
        GTEST_SKIP() << "there is no Level1 scene yet";
    }
    engine_->store().setInt("SelectedBus", 1);
    load("Level1", 2);
    object("/Canvas/ObjectiveDialog/OkButton").getComponent<eng::Button>()->click();
    engine_->system<eng::Input>().setTouchAxis("Vertical", 1.0f);
    eng::Object& cat = object("/Players/Tiger");
    const auto* rig = cat.getComponent<eng::PoseRig>();
    ASSERT_NE(rig, nullptr);
    // Mid-stride: the legs of each pair swing furthest apart a little after a quarter stride.
    int i = 0;
    for (; i < 240 && !(i > 40 && rig->phase() > 0.3f && rig->phase() < 0.36f); ++i) {
        engine_->frame(1.0f / 60.0f);
    }
    ASSERT_LT(i, 240) << "the stride never came round";
    EXPECT_EQ(rig->state(), eng::PoseRig::State::Walk);
    for (eng::Component* c : engine_->scene().components()) {
        if (auto* canvas = dynamic_cast<eng::Canvas*>(c)) {
            canvas->setEnabled(false);
        }
    }
    const auto sideView = [&] {
        eng::Object& camera = object("/MainCamera");
        const eng::Vec3 middle = cat.position() + eng::Vec3(0.0f, 0.6f, 0.0f);
        camera.setPosition(middle + cat.right() * 4.5f + eng::Vec3(0.0f, 0.3f, 0.0f));
        camera.setRotation(eng::lookRotation(middle - camera.position()));
    };
    sideView();
    const int running = legSpan(picture("Level1-CatMidRun.png"));

    // From the player's own camera behind it, the cat's shadow darkens the course on its shady side,
    // while the open course on its sunny side is lit.
    for (int k = 0; k < 30; ++k) {
        engine_->frame(1.0f / 60.0f); // the orbit camera comes back behind the cat
    }
    const eng::gfx::Image shadowed = picture("Level1-CatShadow.png");
    const eng::gfx::Camera& view = painter_->lastList().camera;
    const auto screen = [&](eng::Vec3 world) { return eng::gfx::worldToScreen(view, world, kWidth, kHeight); };
    const auto feet = screen(cat.position());
    const auto ahead = screen(cat.position() + cat.right() * 1.5f);
    ASSERT_TRUE(feet && ahead);
    const Rgb open = at(shadowed, static_cast<int>(ahead->x), static_cast<int>(ahead->y));
    ASSERT_GT(open.g, open.r) << "the course beside the cat is grass";
    const Box around{static_cast<int>(feet->x) - 110, static_cast<int>(feet->y) - 90, static_cast<int>(feet->x) + 110,
                     static_cast<int>(feet->y) + 40};
    const double shade = fraction(shadowed, around, [&](Rgb c) {
        return c.g > c.r && c.g > c.b && c.g < open.g * 0.8 && c.g > open.g * 0.3;
    });
    EXPECT_GT(shade, 0.04) << "the shadow lies on the grass by the cat";
    EXPECT_LT(fraction(shadowed, Box{static_cast<int>(ahead->x) - 20, static_cast<int>(ahead->y) - 8,
                                     static_cast<int>(ahead->x) + 20, static_cast<int>(ahead->y) + 8},
                       [&](Rgb c) { return c.g < open.g * 0.8; }),
              0.05)
        << "and not on the open course";

    engine_->system<eng::Input>().setTouchAxis("Vertical", 0.0f);
    for (int k = 0; k < 60; ++k) {
        engine_->frame(1.0f / 60.0f);
    }
    EXPECT_EQ(rig->state(), eng::PoseRig::State::Idle);
    sideView();
    const int standing = legSpan(picture("Level1-CatStanding.png"));
    EXPECT_GT(standing, 100) << "the legs are seen";
    EXPECT_GT(running, standing * 6 / 5) << "mid-stride the feet reach out in front and behind";
}

TEST_F(ScenePicture, TheScenarioScreenshotSavesTheCurrentSceneAsAnOpaquePng)
{
    load("MainMenu");
    const fs::path file = artifacts() / "screenshot-MainMenu.png";
    fs::remove(file);
    std::string error;
    ASSERT_TRUE(app::renderScreenshot(*engine_, file, error)) << error;
    const auto image = eng::gfx::loadImage(file.string());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    EXPECT_GT(fractionNear(*image, leftEdge(kPlay), hex("#f28c28")), 0.95);

    EXPECT_FALSE(app::renderScreenshot(*engine_, artifacts() / "no-such-folder" / "shot.png", error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST_F(ScenePicture, TheFramesModeRendersTheSplashOffscreenAndSavesTheLastFrame)
{
    const fs::path file = artifacts() / "frames-Splash.png";
    fs::remove(file);
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = app::scenesDir();
    settings.dataDir = dataDir_;
    settings.echoLog = false;
    ASSERT_EQ(app::runWindow(settings, 3, file), 0);
    const auto image = eng::gfx::loadImage(file.string());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    bool opaque = true;
    for (size_t i = 3; i < image->rgba.size(); i += 4) {
        opaque = opaque && image->rgba[i] == 255;
    }
    EXPECT_TRUE(opaque);
    // Splash.json: the gold title 60 above the centre, the tagline below it.
    EXPECT_GT(fractionNear(*image, centred(640, 300, 1100, 150), hex("#f5c542"), 12), 0.08);
    EXPECT_GT(fractionNear(*image, centred(640, 400, 400, 50), Rgb{255, 255, 255}, 24), 0.03);
}

} // namespace

// VehicleTest.json: the keyboard drives the car; the VIEW button at the top right cycles the
// camera. The car's chassis is red (#d8452b), its cabin white.
TEST_F(ScenePicture, TheTestDriveShowsTheCarInTheFollowAndFrontViews)
{
    load("VehicleTest", 30);
    auto& input = engine_->system<eng::Input>();
    input.setKey(eng::Key::UpArrow, true);
    for (int i = 0; i < 90; ++i) {
        engine_->frame(1.0f / 60.0f);
    }
    input.setKey(eng::Key::UpArrow, false);
    eng::Object& car = object("/Car");
    EXPECT_GT(car.position().z, 4.0f) << "the up arrow drives the car forwards";
    const auto reddish = [](Rgb c) { return c.r > 120 && c.g < 110 && c.b < 90; };

    // Smooth follow: behind and above, the car in the lower middle.
    const eng::gfx::Image follow = picture("VehicleTest-follow.png");
    EXPECT_GT(fraction(follow, Box{540, 380, 740, 500}, reddish), 0.3);
    EXPECT_LT(fraction(follow, Box{0, 0, 1280, 200}, reddish), 0.01);

    // The button: follow → fixed → front.
    auto* button = object("/Canvas/ViewButton").getComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    button->click();
    button->click();
    for (int i = 0; i < 3; ++i) {
        engine_->frame(1.0f / 60.0f);
    }
    EXPECT_EQ(engine_->findFirst<eng::VehicleCameraController>()->mode, eng::VehicleCameraController::FrontView);
    const eng::gfx::Image front = picture("VehicleTest-front.png");
    EXPECT_GT(fraction(front, Box{540, 400, 740, 470}, [](Rgb c) { return c.r > 60 && c.r > c.g * 2 && c.r > c.b * 2; }), 0.5);
    EXPECT_LT(fraction(follow, Box{540, 400, 740, 470}, [&](Rgb c) { return near(c, at(front, 640, 435), 6); }), 0.5)
        << "the two views differ";
}

// Level6: the tiger car (orange paint) stands on the grey road at the start, seen from the player's
// camera behind it; its shadow darkens the road beside it.
TEST_F(ScenePicture, TheCarStandsOnTheRoadOverItsShadow)
{
    engine_->store().setInt("SelectedBus", 1);
    load("Level6", 2);
    object("/DriveHud/ObjectiveDialog/Card/OkButton").getComponent<eng::Button>()->click();
    for (int i = 0; i < 90; ++i) {
        engine_->frame(1.0f / 60.0f);
    }
    for (eng::Component* c : engine_->scene().components()) {
        if (auto* canvas = dynamic_cast<eng::Canvas*>(c)) {
            canvas->setEnabled(false);
        }
    }
    const eng::gfx::Image image = picture("Level6-CarShadow.png");
    eng::Object& car = object("/Cars/TigerCar");
    const eng::gfx::Camera& view = painter_->lastList().camera;
    const auto screen = [&](eng::Vec3 world) { return eng::gfx::worldToScreen(view, world, kWidth, kHeight); };
    const auto body = screen(car.position());
    const auto open = screen(car.position() - car.right() * 4.0f - eng::Vec3(0.0f, 0.6f, 0.0f));
    ASSERT_TRUE(body && open);
    const int x = static_cast<int>(body->x);
    const int y = static_cast<int>(body->y);
    EXPECT_GT(fraction(image, Box{x - 110, y - 100, x + 110, y + 100},
                       [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 80; }),
              0.2)
        << "the orange car is in the middle of the view";
    const Rgb road = at(image, static_cast<int>(open->x), static_cast<int>(open->y));
    ASSERT_LT(std::abs(road.r - road.b), 40) << "the open road is grey";
    const auto shaded = [&](Rgb c) { return std::abs(c.r - c.b) < 40 && c.g < road.g * 0.8 && c.g > road.g * 0.3; };
    EXPECT_GT(fraction(image, Box{x - 150, y, x + 130, y + 170}, shaded), 0.04) << "the car's shadow lies on the road by it";
    EXPECT_LT(fraction(image, Box{static_cast<int>(open->x) - 20, static_cast<int>(open->y) - 10,
                                  static_cast<int>(open->x) + 20, static_cast<int>(open->y) + 10},
                       shaded),
              0.05)
        << "and not on the open road";
}
