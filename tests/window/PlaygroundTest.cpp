// The playground on screen: the follow camera pulled in by the start bay's wall, the screenshot key
// rendering at twice the window's size across two runs, the share button and --scene.
#include "app/GameSetup.h"
#include "app/window/GameWindow.h"
#include "app/window/GpuView.h"
#include "app/window/ScenePainter.h"
#include "app/window/WindowApp.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UiSystem.h"
#include "game/behaviours/ShareAndRate.h"
#include "game/character/ThirdPersonCamera.h"

#include <SDL.h>
#include "window/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The offscreen view, the interface and the expected picture sizes use these. PlaygroundWindow
// opens its window with the default settings instead, so those must also give 1280x720 for its
// size and pixel-row checks to hold.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

fs::path artifacts()
{
    // The folder is made on demand, so callers can write to the returned path straight away; an
    // existing folder is left as it is.
    const fs::path dir = fs::path(WINDOW_ARTIFACTS_DIR);
    fs::create_directories(dir);
    return dir;
}

// Share of the picture's pixels within `tolerance` of the colour.
double shareNear(const eng::gfx::Image& image, int r, int g, int b, int tolerance)
{
    size_t hits = 0;
    // Steps over whole RGBA pixels; alpha is not compared. The bytes widen to int before the
    // subtraction, so a darker channel gives a negative difference for abs rather than wrapping
    // round.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        hits += std::abs(image.rgba[i] - r) <= tolerance && std::abs(image.rgba[i + 1] - g) <= tolerance &&
                std::abs(image.rgba[i + 2] - b) <= tolerance;
    }
    // An empty picture gives 0/0, a NaN, which fails any EXPECT_GT on the share.
    return static_cast<double>(hits) / (image.rgba.size() / 4);
}

// Share of the picture's 2x2 pixel blocks whose pixels differ: none in a picture enlarged from half
// its size.
double unevenBlocks(const eng::gfx::Image& image)
{
    size_t uneven = 0;
    size_t blocks = 0;
    const auto px = [&](int x, int y) { return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4]; };
    // Blocks start at even coordinates, where the blocks of a doubled picture lie; shifted by one
    // pixel they would straddle two source pixels. An odd last row or column is left out.
    for (int y = 0; y + 1 < image.height; y += 2) {
        for (int x = 0; x + 1 < image.width; x += 2) {
            const uint8_t* a = px(x, y);
            bool same = true;
            for (const uint8_t* b : {px(x + 1, y), px(x, y + 1), px(x + 1, y + 1)}) {
                // Three bytes are compared, so a difference in alpha alone does not make a block
                // uneven.
                same = same && std::equal(a, a + 3, b);
            }
            uneven += same ? 0 : 1;
            ++blocks;
        }
    }
    return static_cast<double>(uneven) / blocks;
}

eng::EngineSettings settingsFor(const fs::path& dataDir)
{
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = app::scenesDir();
    settings.dataDir = dataDir;
    settings.echoLog = false;
    // Comes last, so whatever it changes wins over the assignments above.
    app::configure(settings);
    return settings;
}

// Runs the Playground scene in an engine of its own and draws it without a window. Time passes
// only in run(); picture() draws the state as it stands.
class PlaygroundPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::registerAllTypes();
        std::string error;
        view_ = app::GpuView::offscreen(kWidth, kHeight, error);
        if (!view_) {
            // Skipping leaves SetUp here and the test body is not run, but TearDown still is, with
            // the engine and painter pointers null.
            GTEST_SKIP() << "no offscreen GL context: " << error;
        }
        dataDir_ = artifacts() / ("data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Progress left behind by an interrupted run would otherwise carry over into this one.
        fs::remove_all(dataDir_);
        engine_ = std::make_unique<eng::Engine>(settingsFor(dataDir_));
        app::installSystems(*engine_);
        engine_->system<eng::UiSystem>().setScreenSize(eng::Vec2(kWidth, kHeight));
        painter_ = std::make_unique<app::ScenePainter>(*view_);
        ASSERT_TRUE(engine_->loadSceneNow("Playground"));
    }

    void TearDown() override
    {
        // The painter goes before the view it was built on, and the engine before the data folder
        // it works in is deleted.
        painter_.reset();
        engine_.reset();
        view_.reset();
        fs::remove_all(dataDir_);
    }

    eng::gfx::Image picture(const std::string& file)
    {
        // A failed paint is recorded without stopping, so the picture is still read back and saved
        // for a look.
        EXPECT_TRUE(painter_->paint(*engine_));
        view_->context->endFrame();
        eng::gfx::Image image = view_->context->readPixels();
        eng::gfx::savePng((artifacts() / file).string(), image.rgba, image.width, image.height);
        return image;
    }

    float cameraDistance() const
    {
        const auto* cam = engine_->findFirst<game::ThirdPersonCamera>();
        double d = 0.0;
        // The value is read by name through the camera's registered type, so renaming that field
        // breaks this helper at run time, not at compile time.
        eng::valueToDouble(cam->type().field("distance")->get(*cam), d);
        return static_cast<float>(d);
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // A fixed step keeps the result independent of the machine's speed: run(30) is half a
            // second of game time.
            engine_->frame(1.0f / 60.0f);
        }
    }

    std::unique_ptr<app::GpuView> view_;
    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<app::ScenePainter> painter_;
};

// Playground.json: the character stands 1.6 in front of the start wall, the camera wants 2.5 behind
// it; the shirt is #2e86c1.
TEST_F(PlaygroundPicture, TheStartWallPullsTheCameraInAndTheFigureFillsTheView)
{
    run(30);
    const float pulledIn = cameraDistance();
    EXPECT_LT(pulledIn, 1.5f);
    EXPECT_GT(engine_->find("MainCamera")->position().z, -1.6f) << "the camera stays in front of the wall";
    // A tolerance of 40 leaves room for shading: red 6 to 86, green 94 to 174 and blue 153 to 233
    // count as shirt.
    const double nearShirt = shareNear(picture("Playground-pulled-in.png"), 0x2e, 0x86, 0xc1, 40);

    engine_->scene().findByPath("/Yard/StartWall")->setActive(false);
    run(60);
    EXPECT_NEAR(cameraDistance(), 2.5f, 0.01f);
    const double farShirt = shareNear(picture("Playground-free.png"), 0x2e, 0x86, 0xc1, 40);
    EXPECT_GT(nearShirt, 0.08);
    // Apparent area falls roughly with the square of the distance: going from 1.5 to 2.5 shrinks
    // the figure about 2.8 times, so a factor of 2 leaves some slack.
    EXPECT_GT(nearShirt, 2.0 * farShirt) << "pulled in, the figure is much larger";
}

TEST_F(PlaygroundPicture, SceneOptionOpensTheNamedSceneAndRefusesAnUnknownOne)
{
    const fs::path file = artifacts() / "frames-Playground.png";
    // Without this, a picture kept from an earlier run could satisfy the checks below.
    fs::remove(file);
    ASSERT_EQ(app::runWindow(settingsFor(dataDir_), 5, file, "Playground"), 0);
    const auto image = eng::gfx::loadImage(file.string());
    ASSERT_TRUE(image);
    EXPECT_GT(shareNear(*image, 0x2e, 0x86, 0xc1, 40), 0.08);
    EXPECT_EQ(app::runWindow(settingsFor(dataDir_), 5, artifacts() / "frames-none.png", "NoSuchScene"), 1);
}

// The window loop on SDL's offscreen video driver.
class PlaygroundWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        app::GpuView::offscreen(16, 16, error);
    }

    void SetUp() override
    {
        app::registerAllTypes();
        dataDir_ = artifacts() / ("data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dataDir_);
        open();
    }

    void TearDown() override
    {
        window_.reset();
        fs::remove_all(dataDir_);
    }

    // Starts the game on dataDir_; called again within a test, it stands for a second run that
    // finds the first one's files. A skip or failed assertion here returns only from this
    // function, which is why SetUp calls it last.
    void open()
    {
        // The earlier run has to end before the next one starts on the same folder.
        window_.reset();
        std::string error;
        app::WindowSettings ws = app::defaultWindowSettings();
        ws.firstScene = "Playground";
        auto view = app::GameWindow::openView(ws, error);
        if (!view) {
            GTEST_SKIP() << "no window (run with SDL_VIDEODRIVER=offscreen): " << error;
        }
        window_ = app::GameWindow::start(std::move(view), settingsFor(dataDir_), ws, error);
        ASSERT_TRUE(window_) << error;
        frames(3);
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->frame());
        }
    }

    void pressF()
    {
        // Press and release go through separate frames of the window loop. SDL_PushEvent returns 1
        // only when the event was queued, so a filtered event fails here too.
        for (bool down : {true, false}) {
            SDL_Event e = testing_support::keyEvent(SDLK_f, down);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            frames(1);
        }
    }

    fs::path dataDir_;
    std::unique_ptr<app::GameWindow> window_;
};

TEST_F(PlaygroundWindow, TheFKeySavesNumberedPicturesAtTwiceTheWindowSizeAcrossRuns)
{
    ASSERT_EQ(window_->engine().sceneName(), "Playground");
    pressF();
    pressF();
    // The third press comes in a new run and must continue at Image3.png instead of overwriting
    // Image1.png.
    open();
    pressF();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto image = eng::gfx::loadImage((dataDir_ / ("Image" + std::to_string(n) + ".png")).string());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 2 * kWidth);
        EXPECT_EQ(image->height, 2 * kHeight);
        EXPECT_GT(shareNear(*image, 0x2e, 0x86, 0xc1, 40), 0.08);
        // At 2560x1440 there are 921,600 blocks, so more than about 1,843 of them must hold some
        // detail; a doubled picture would have none.
        EXPECT_GT(unevenBlocks(*image), 0.002) << "drawn anew at that size, not a smaller picture blown up";
    }
    EXPECT_FALSE(fs::exists(dataDir_ / "Image4.png"));
}

TEST_F(PlaygroundWindow, ShareCopiesTheTitleAndStorePageAndSaysSo)
{
    eng::Engine& engine = window_->engine();
    // The notice's dark plate above the bottom buttons, over the yard's ground.
    const auto noticeShown = [&](const char* name) {
        std::string error;
        const fs::path file = artifacts() / (std::string("Playground-share-") + name);
        EXPECT_TRUE(engine.findSystem<eng::ScreenCapture>()->capture(file, 1.0f, error)) << error;
        const auto image = eng::gfx::loadImage(file.string());
        int dark = 0;
        // Samples 480 pixels of row 720 - 195 = 525, counting those whose channels sum to under
        // 200 of 765; more than 400 must be dark. The capture is taken at scale 1 so that these
        // window coordinates fit the picture.
        for (int x = 400; x < 880; ++x) {
            const uint8_t* p = &image->rgba[(static_cast<size_t>(kHeight - 195) * image->width + x) * 4];
            dark += p[0] + p[1] + p[2] < 200 ? 1 : 0;
        }
        return dark > 400;
    };
    // Checked first, so that the dark row found later can only come from sharing.
    EXPECT_FALSE(noticeShown("before.png"));
    engine.callOperation(*engine.findFirst<game::ShareAndRate>(), "OnAndroidTextSharingClick");
    frames(2);
    EXPECT_TRUE(noticeShown("shared.png"));
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "Stripe Rush\nhttps://play.google.com/store/apps/details?id=com.stripestudio.striperush");
    // SDL hands the clipboard text over to the caller, who must release it with SDL_free.
    SDL_free(text);
    // The message is compared letter for letter and must be the newest line, so logging anything
    // after it breaks this check.
    EXPECT_EQ(engine.log().lines().back(), "Shaer it Working");
}

} // namespace
