// The stunt levels in the window: a picture of each at the start, behind the car on the start
// plaza under the level's own sky, and one in the air over the first jump, driven there with the
// race key alone.
#include "app/GameSetup.h"
#include "app/window/GpuView.h"
#include "app/window/InputMapper.h"
#include "app/window/ScenePainter.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/store/Store.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicle/VehicleController.h"

#include "window/OffscreenScene.h"

#include "window/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct StuntLevel {
    const char* scene;
    Rgb sky;  // the level's sky above the horizon, as the picture shows it
};

const StuntLevel kLevels[] = {
    {"Level7", {254, 220, 170}},
    {"Level8", {87, 40, 130}},
    {"Level9", {235, 243, 252}},
    {"Level10", {172, 56, 17}},
};

class StuntPicture : public ::testing::TestWithParam<StuntLevel> {
protected:
    static void SetUpTestSuite()
    {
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
        dataDir_ = testing_support::freshDataDir("stunt-");
        engine_ = testing_support::sceneEngine(dataDir_, false);
        mapper_.setSizes(eng::Vec2(kWidth, kHeight), eng::Vec2(kWidth, kHeight));
        painter_ = std::make_unique<app::ScenePainter>(*view_);
    }
    void TearDown() override
    {
        painter_.reset();
        engine_.reset();
        fs::remove_all(dataDir_);
    }

    void send(const SDL_Event& e) { mapper_.handle(e, *engine_); }
    void mouse(Uint32 type, int x, int y) { send(testing_support::mouseButton(type, x, y)); }
    void key(SDL_Keycode code, bool down) { send(testing_support::keyEvent(code, down)); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            mapper_.beginFrame(*engine_);
            engine_->frame(1.0f / 60.0f);
        }
    }
    eng::gfx::Image picture(const std::string& file) { return testing_support::picture(*view_, *painter_, *engine_, file); }

    static inline std::unique_ptr<app::GpuView> view_;
    static inline std::string reason_;
    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    app::InputMapper mapper_;
    std::unique_ptr<app::ScenePainter> painter_;
};

Rgb at(const eng::gfx::Image& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

// The average colour in a box.
Rgb average(const eng::gfx::Image& image, int x0, int y0, int x1, int y1)
{
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = at(image, x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    }
    const long n = static_cast<long>(x1 - x0) * (y1 - y0);
    return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The share of pixels in a box that are bright: the snow leopard's light paint under the
// level's light, over the dark road.
double brightShare(const eng::gfx::Image& image, int x0, int y0, int x1, int y1)
{
    int hits = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = at(image, x, y);
            hits += c.r + c.g + c.b > 450 ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

// The level whose sky is nearest to a colour: each level has a sky of its own.
std::string nearestSky(Rgb colour)
{
    const StuntLevel* best = &kLevels[0];
    for (const StuntLevel& level : kLevels) {
        if (difference(colour, level.sky) < difference(colour, best->sky)) {
            best = &level;
        }
    }
    return best->scene;
}

// The sky between the countdown and the pause button, above the horizon.
Rgb sky(const eng::gfx::Image& image) { return average(image, 800, 20, 1100, 100); }

TEST_P(StuntPicture, TheStartAndTheFirstJump)
{
    const StuntLevel& level = GetParam();
    engine_->store().setInt("Controls", 2);
    engine_->store().setInt("SelectedBus", 2);
    ASSERT_TRUE(engine_->loadSceneNow(level.scene));
    frames(2);
    mouse(SDL_MOUSEBUTTONDOWN, 640, 510);  // the objective's OK
    mouse(SDL_MOUSEBUTTONUP, 640, 510);
    frames(30);
    const eng::gfx::Image start = picture(std::string(level.scene) + "-Start.png");
    // The level's own sky over the course, between the HUD's panels; the car in the middle below.
    EXPECT_LT(difference(sky(start), level.sky), 60) << "the sky";
    EXPECT_GT(brightShare(start, 500, 280, 780, 460), 0.08) << "the car";

    eng::Object& car = *engine_->scene().findByPath("/Cars/SnowLeopardCar");
    const eng::Object& lip = *engine_->scene().findByPath("/Course/Stunt1");
    key(SDLK_UP, true);
    int frame = 0;
    for (; frame < 900 && car.position().z < lip.position().z + 4.0f; ++frame) {
        frames(1);
    }
    ASSERT_LT(frame, 900) << "the car did not reach the first jump";
    frames(6);
    EXPECT_EQ(car.getComponent<eng::VehicleController>()->wheelsOnGround(), 0) << "in the air";
    EXPECT_GT(car.position().y, lip.position().y - 1.5f);
    const eng::gfx::Image jump = picture(std::string(level.scene) + "-Jump.png");
    // The camera looks up with the car: the sky is darker there, but still this level's own.
    EXPECT_EQ(nearestSky(sky(jump)), level.scene);
    EXPECT_GT(brightShare(jump, 500, 260, 780, 460), 0.08) << "the car";
    key(SDLK_UP, false);
}

INSTANTIATE_TEST_SUITE_P(StuntLevels, StuntPicture, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<StuntLevel>& param) { return std::string(param.param.scene); });

} // namespace
