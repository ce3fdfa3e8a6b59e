// The window loop one frame at a time, on SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen).
#include "app/GameSetup.h"
#include "app/window/FrameOverlay.h"
#include "app/window/GameWindow.h"
#include "app/window/GpuView.h"
#include "app/window/LinkNotice.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/TypeRegistry.h"

#include "window/SdlEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs a real GameWindow one frame() call at a time and checks what comes out: pixels in saved
// captures, notices heard by a component, and the call's return value. Tests queue SDL events or
// call the engine directly, then run frames so that the window can act on the change. The fixture
// builds a new window for each of its tests, and pictures are judged by the share of matching
// colours in a box. The last two tests need no window: they feed LinkNotice and FrameOverlay by
// hand and read the draw list.
class FocusProbe : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<FocusProbe>& t) { t.op("OnApplicationPause", &FocusProbe::OnApplicationPause); }
    void OnApplicationPause(int paused) { heard.push_back(paused); }
    // One entry per notice, in order: 1 for paused, 0 for resumed. A missing or repeated notice
    // shows as well as a wrong one.
    std::vector<int> heard;
};

// Queues an event for the window's next frame(). SDL_PushEvent takes a non-const pointer, hence
// the copy; SDL copies the event into its queue, so the local one may go out of scope.
void push(const SDL_Event& e)
{
    SDL_Event copy = e;
    // SDL returns 1 for a queued event, 0 for one dropped by a filter and a negative number for an
    // error.
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

using testing_support::keyEvent;

// Share of pixels in a box whose colour passes `pred`.
template <class Pred>
double share(const eng::gfx::Image& image, int x0, int y0, int x1, int y1, Pred pred)
{
    int hits = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Four bytes a pixel, row after row: at width 1280, pixel (100, 230) starts at byte
            // (230 * 1280 + 100) * 4 = 1178000. The box has to lie inside the image.
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            hits += pred(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    // x1 and y1 are outside the box, so the divisor is the number of pixels visited. The box must
    // not be empty.
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

class GameWindowLoop : public ::testing::Test {
protected:
    // Mesa's software driver loses a little memory when it is unloaded with the last window context
    // of a process; an offscreen context first keeps it loaded for the whole run.
    static void SetUpTestSuite()
    {
        std::string error;
        app::GpuView::offscreen(16, 16, error);
    }

    void SetUp() override
    {
        app::registerAllTypes();
        // The registry outlives the fixture, so a later test in the same process finds the type
        // already there.
        if (!eng::TypeRegistry::get().find("FocusProbe")) {
            eng::TypeRegistry::get().add<FocusProbe>("FocusProbe");
        }
        dir_ = fs::path(WINDOW_ARTIFACTS_DIR) /
               ("loop-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::EngineSettings settings = eng::defaultEngineSettings();
        settings.scenesDir = app::scenesDir();
        settings.dataDir = dir_ / "data";
        settings.echoLog = false;
        std::string error;
        app::WindowSettings ws = app::defaultWindowSettings();
        ws.urlOpener.program = "false"; // a system that cannot open links
        auto view = app::GameWindow::openView(ws, error);
        if (!view) {
            // The skip leaves SetUp and keeps the test body from running, so no test meets a null
            // window_. TearDown still runs, and its reset then does nothing.
            GTEST_SKIP() << "no window (run with SDL_VIDEODRIVER=offscreen): " << error;
        }
        window_ = app::GameWindow::start(std::move(view), settings, ws, error);
        ASSERT_TRUE(window_) << error;
    }

    void TearDown() override
    {
        // The window and its engine go before the data folder they were given. The captures beside
        // that folder stay for looking at.
        window_.reset();
        fs::remove_all(dir_ / "data");
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->frame());
        }
    }

    // Saves the screen to the test's folder and loads the file again, so the checks see the pixels
    // as written. A failed capture is recorded as a test failure, and a file that cannot be loaded
    // gives an empty image.
    eng::gfx::Image capture(const std::string& name, float scale = 1.0f)
    {
        auto* screen = window_->engine().findSystem<eng::ScreenCapture>();
        EXPECT_NE(screen, nullptr);
        std::string error;
        const fs::path file = dir_ / name;
        EXPECT_TRUE(screen && screen->capture(file, scale, error)) << error;
        auto image = eng::gfx::loadImage(file.string());
        return image ? *image : eng::gfx::Image{};
    }

    fs::path dir_;
    std::unique_ptr<app::GameWindow> window_;
};

TEST_F(GameWindowLoop, StartsOnTheSplashAndTheScreenCaptureSavesScaledFrames)
{
    EXPECT_EQ(window_->engine().sceneName(), "Splash");
    frames(3);
    const eng::gfx::Image full = capture("full.png");
    ASSERT_EQ(full.width, 1280);
    ASSERT_EQ(full.height, 720);
    const eng::gfx::Image half = capture("half.png", 0.5f);
    ASSERT_EQ(half.width, 640);
    ASSERT_EQ(half.height, 360);
    // The splash's gold title, 60 above the middle, in both.
    const auto gold = [](int r, int g, int b) { return r > 200 && g > 160 && g < 220 && b < 120; };
    // The box is 1080x140 = 151200 pixels, so 0.08 asks for more than 12096 gold ones. The
    // half-size box has each coordinate halved, so the same share is due.
    EXPECT_GT(share(full, 100, 230, 1180, 370, gold), 0.08);
    EXPECT_GT(share(half, 50, 115, 590, 185, gold), 0.08);

    std::string error;
    EXPECT_FALSE(window_->engine().findSystem<eng::ScreenCapture>()->capture(dir_ / "none.png", 0.0f, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GameWindowLoop, F3ShowsAndHidesTheFrameTimes)
{
    frames(2);
    const auto panel = [](int r, int g, int b) { return r < 20 && g < 40 && b < 30; }; // the veil over the green
    const auto figures = [](int r, int g, int b) { return g > 180 && r > 140 && b > 140; };
    // The panel sits at the top right, below the screens' corner buttons and clear of the lives label.
    constexpr int x0 = 1064, y0 = 124, x1 = 1250, y1 = 210;
    EXPECT_LT(share(capture("before.png"), x0, y0, x1, y1, panel), 0.05);

    // The release is sent too, so the F3 further down is a new press and not a key still held.
    push(keyEvent(SDLK_F3, true));
    push(keyEvent(SDLK_F3, false));
    frames(40); // the figures are averaged over half a second
    const eng::gfx::Image shown = capture("shown.png");
    EXPECT_GT(share(shown, x0, y0, x1, y1, panel), 0.5);
    EXPECT_GT(share(shown, x0, y0, x1, y1, figures), 0.02) << "the figures are written on the panel";
    EXPECT_LT(share(shown, 14, 14, 200, 100, panel), 0.05) << "the top left stays free";

    push(keyEvent(SDLK_F3, true));
    push(keyEvent(SDLK_F3, false));
    frames(1);
    EXPECT_LT(share(capture("hidden.png"), x0, y0, x1, y1, panel), 0.05);
}

TEST_F(GameWindowLoop, WindowFocusReachesTheGameAndQuittingEndsTheLoop)
{
    auto& probe = window_->engine().createObject("Probe").addComponent<FocusProbe>();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(lost);
    frames(1);
    EXPECT_EQ(probe.heard, std::vector<int>{1});
    SDL_Event gained = lost;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(gained);
    frames(1);
    EXPECT_EQ(probe.heard, (std::vector<int>{1, 0}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Called directly, because frames() asserts that the loop goes on.
    EXPECT_FALSE(window_->frame());
}

TEST_F(GameWindowLoop, TheGameAskingToQuitEndsTheLoop)
{
    frames(1);
    window_->engine().application().quit();
    EXPECT_FALSE(window_->frame());
}

TEST_F(GameWindowLoop, ALinkTheSystemCannotOpenShowsANoticeWithItsAddress)
{
    frames(2);
    const auto dark = [](int r, int g, int b) { return r < 40 && g < 50 && b < 60; };
    const auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
    // The notice: 900x110 in the middle, 150 above the bottom.
    constexpr int x0 = 200, y0 = 470, x1 = 1080, y1 = 560;
    // The scene may be dark here already, so the notice is judged by the rise over this share.
    const double before = share(capture("no-notice.png"), x0, y0, x1, y1, dark);

    const std::string url = "https://stripestudio.example/games";
    window_->engine().application().openUrl(url);
    // The opener's failure may arrive some frames after the call, so wait for it, but give up
    // after 600 frames.
    for (int i = 0; i < 600 && !window_->notice().visible(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(window_->notice().visible()) << "the opener's failure is heard";
    EXPECT_NE(window_->notice().text().find(url), std::string::npos) << window_->notice().text();
    frames(1);
    const eng::gfx::Image shown = capture("notice.png");
    EXPECT_GT(share(shown, x0, y0, x1, y1, dark), before + 0.4) << "the notice's panel";
    EXPECT_GT(share(shown, x0, y0, x1, y1, white), 0.02) << "its text";
}

TEST(LinkNotice, NamesTheAddressAndGoesAfterItsTime)
{
    // Shown for two seconds: at 1.9 it is still up, and a further 0.2 makes 2.1 and ends it.
    app::LinkNotice notice(app::LinkNoticeSettings{2.0});
    eng::gfx::DrawList list;
    notice.append(list, 1280, 720);
    EXPECT_TRUE(list.ui.empty()) << "nothing until a link fails";
    notice.show("market://details?id=com.stripestudio.striperush");
    notice.advance(1.9);
    notice.append(list, 1280, 720);
    ASSERT_EQ(list.ui.size(), 2u);
    const auto& text = std::get<eng::gfx::UiText>(list.ui[1]);
    EXPECT_NE(text.text.find("market://details?id=com.stripestudio.striperush"), std::string::npos);
    EXPECT_GT(text.colour.w, 0.0f);
    notice.advance(0.2);
    EXPECT_FALSE(notice.visible());
    // append() adds to what the list holds, so the earlier entries go first.
    list.ui.clear();
    notice.append(list, 1280, 720);
    EXPECT_TRUE(list.ui.empty());
}

TEST(FrameOverlay, AveragesTheEngineTimingsOverHalfASecond)
{
    app::FrameOverlay overlay;
    const eng::FrameTimings slow{4.0, 2.0, 6.0, 12.0};
    const eng::FrameTimings fast{2.0, 1.0, 3.0, 6.0};
    // Four records of 0.125 s fill the half second: 4 / 0.5 = 8 fps, and update is (4 + 2 + 4 + 2)
    // / 4 = 3 ms. An eighth is exact in binary, so the sum is exactly 0.5.
    for (int i = 0; i < 2; ++i) {
        overlay.record(slow, 0.125);
        overlay.record(fast, 0.125);
    }
    const std::string shown = "8 fps\nupdate 3.00 ms\nphysics 1.50 ms\ndrawing 4.50 ms";
    EXPECT_EQ(overlay.text(), shown);
    overlay.record(fast, 0.25);
    EXPECT_EQ(overlay.text(), shown) << "kept until the next half second is over";
    // Now 0.25 + 0.25 completes the next half second: 2 / 0.5 = 4 fps. The averages are those of
    // `fast` alone, so the first four records no longer count.
    overlay.record(fast, 0.25);
    EXPECT_EQ(overlay.text(), "4 fps\nupdate 2.00 ms\nphysics 1.00 ms\ndrawing 3.00 ms");

    eng::gfx::DrawList list;
    overlay.append(list, 1280, 720);
    EXPECT_TRUE(list.ui.empty()) << "hidden until toggled";
    overlay.toggle();
    overlay.append(list, 1280, 720);
    ASSERT_EQ(list.ui.size(), 2u);
    EXPECT_EQ(std::get<eng::gfx::UiText>(list.ui[1]).text, overlay.text());
}

} // namespace
