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

#include <gtest/gtest.h>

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
    Rgb skyTop;  // the theme's sky at the top of the picture, roughly
};

const StuntLevel kLevels[] = {
    {"Level7", {245, 124, 0}},
    {"Level8", {11, 6, 48}},
    {"Level9", {79, 143, 201}},
    {"Level10", {26, 10, 5}},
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
        app::registerAllTypes();
        dataDir_ = fs::path(WINDOW_ARTIFACTS_DIR) / ("stunt-" + std::string(GetParam().scene));
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        eng::EngineSettings settings = eng::defaultEngineSettings();
        settings.scenesDir = app::scenesDir();
        settings.dataDir = dataDir_;
        settings.echoLog = false;
        settings.threadedLoads = false;
        engine_ = std::make_unique<eng::Engine>(settings);
        app::installSystems(*engine_);
        engine_->system<eng::UiSystem>().setScreenSize(eng::Vec2(kWidth, kHeight));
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
    void mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        send(e);
    }
    void key(SDL_Keycode code, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        send(e);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            mapper_.beginFrame(*engine_);
            engine_->frame(1.0f / 60.0f);
        }
    }
    eng::gfx::Image picture(const std::string& file)
    {
        EXPECT_TRUE(painter_->paint(*engine_));
        view_->context->endFrame();
        eng::gfx::Image image = view_->context->readPixels();
        eng::gfx::savePng((fs::path(WINDOW_ARTIFACTS_DIR) / file).string(), image.rgba, image.width, image.height);
        return image;
    }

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

bool near(Rgb a, Rgb b, int within) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= within; }

// The share of pixels in a box that are within `within` of a colour.
double share(const eng::gfx::Image& image, int x0, int y0, int x1, int y1, Rgb colour, int within)
{
    int hits = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            hits += near(at(image, x, y), colour, within) ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

// The snow leopard's light grey paint.
constexpr Rgb kPaint{217, 220, 223};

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
    // The level's sky over the course, between the HUD's panels; the car in the middle below.
    EXPECT_GT(share(start, 320, 110, 960, 130, level.skyTop, 150), 0.5) << "the sky";
    EXPECT_GT(share(start, 440, 300, 840, 560, kPaint, 60), 0.05) << "the car";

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
    EXPECT_GT(share(jump, 320, 110, 960, 130, level.skyTop, 150), 0.5) << "the sky";
    EXPECT_GT(share(jump, 440, 260, 840, 600, kPaint, 60), 0.05) << "the car";
    key(SDLK_UP, false);
}

INSTANTIATE_TEST_SUITE_P(StuntLevels, StuntPicture, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<StuntLevel>& info) { return std::string(info.param.scene); });

} // namespace
