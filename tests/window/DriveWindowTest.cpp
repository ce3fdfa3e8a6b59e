// Level6 in the window: driven with the keyboard and with the mouse on the HUD's buttons and
// wheel, the camera button's four views, and pictures of the HUD and of the car on the road.
#include "app/GameSetup.h"
#include "app/window/GpuView.h"
#include "app/window/InputMapper.h"
#include "app/window/ScenePainter.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/store/Store.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"
#include "game/vehicles/SteeringWheel.h"
#include "game/vehicles/VehicleStandardInput.h"

#include "window/OffscreenScene.h"

#include "window/SdlEvents.h"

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

using testing_support::keyEvent;
using testing_support::mouseButton;
using testing_support::mouseMotion;

class DriveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataDir_ = testing_support::freshDataDir("drive-");
        engine_ = testing_support::sceneEngine(dataDir_, false);
        mapper_.setSizes(eng::Vec2(kWidth, kHeight), eng::Vec2(kWidth, kHeight));
    }

    void TearDown() override
    {
        engine_.reset();
        fs::remove_all(dataDir_);
    }

    // Level6 with the objective accepted: the HUD shows the controls of the stored scheme.
    void play(int controls)
    {
        engine_->store().setInt("Controls", controls);
        ASSERT_TRUE(engine_->loadSceneNow("Level6"));
        frames(2);
        click(640, 510);  // the objective's OK, 150 under the centre
        frames(2);
        ASSERT_TRUE(engine_->scene().findByPath("/DriveHud/Hud/Lifes")->activeInHierarchy());
    }

    void send(const SDL_Event& e) { mapper_.handle(e, *engine_); }
    void click(int x, int y)
    {
        send(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
        send(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            mapper_.beginFrame(*engine_);
            engine_->frame(1.0f / 60.0f);
        }
    }
    template <class T>
    T& component(const std::string& path)
    {
        eng::Object* o = engine_->scene().findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<T>();
    }
    eng::VehicleController& car() { return component<eng::VehicleController>("/Cars/TigerCar"); }
    game::VehicleStandardInput& input() { return component<game::VehicleStandardInput>("/VehicleManager"); }

    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    app::InputMapper mapper_;
};

TEST_F(DriveWindow, TheKeyboardDrivesSteersBrakesAndResets)
{
    play(2);
    send(keyEvent(SDLK_UP, true));
    frames(90);
    EXPECT_GT(car().forwardSpeed(), 8.0f);
    EXPECT_EQ(input().MyRaceInput, 1.0f);
    send(keyEvent(SDLK_d, true));
    frames(2);
    EXPECT_EQ(input().MySteerInput, 1.0f);
    EXPECT_EQ(car().steerInput, 1.0f);
    send(keyEvent(SDLK_d, false));
    send(keyEvent(SDLK_a, true));
    frames(2);
    EXPECT_EQ(car().steerInput, -1.0f);
    send(keyEvent(SDLK_a, false));
    frames(2);
    EXPECT_EQ(car().steerInput, 0.0f);

    // Space brakes while held, even with the up arrow down; let go, the car drives on.
    send(keyEvent(SDLK_SPACE, true));
    frames(30);
    EXPECT_EQ(input().MyRaceInput, -1.0f);
    EXPECT_EQ(car().brakeInput, 1.0f);
    const float braked = car().forwardSpeed();
    send(keyEvent(SDLK_SPACE, false));
    frames(30);
    EXPECT_EQ(input().MyRaceInput, 1.0f);
    EXPECT_GT(car().forwardSpeed(), braked);
    send(keyEvent(SDLK_UP, false));
    frames(2);
    EXPECT_EQ(input().MyRaceInput, 0.0f);

    // Return asks for a reset of the car.
    send(keyEvent(SDLK_RETURN, true));
    frames(1);
    EXPECT_TRUE(input().m_doReset);
    send(keyEvent(SDLK_RETURN, false));
    frames(3);
    EXPECT_FALSE(input().m_doReset);
}

TEST_F(DriveWindow, TheMouseDrivesWithTheButtonsAndTheWheel)
{
    play(2);
    // The race pedal (110 from the right, 150 up) held with the mouse.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 1170, 570));
    frames(90);
    EXPECT_EQ(input().MyRaceInput, 1.0f);
    EXPECT_GT(car().forwardSpeed(), 8.0f);
    send(mouseButton(SDL_MOUSEBUTTONUP, 1170, 570));
    frames(1);
    EXPECT_EQ(input().MyRaceInput, 0.0f);
    // The right button (290, 570) steers while held.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 290, 570));
    frames(2);
    EXPECT_EQ(car().steerInput, 1.0f);
    send(mouseButton(SDL_MOUSEBUTTONUP, 290, 570));
    frames(2);
    EXPECT_EQ(car().steerInput, 0.0f);

    // The wheel scheme: a quarter turn dragged with the mouse steers 0.45 right, and it springs back.
    play(1);
    auto& wheel = component<game::SteeringWheel>("/DriveHud/Hud/Controls/SteeringWheel");
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 190, 440));
    send(mouseMotion(261, 469));
    send(mouseMotion(290, 540));
    frames(2);
    EXPECT_NEAR(wheel.wheelAngle, 90.0f, 0.5f);
    EXPECT_NEAR(car().steerInput, 0.45f, 0.01f);
    send(mouseButton(SDL_MOUSEBUTTONUP, 290, 540));
    frames(40);
    EXPECT_EQ(wheel.wheelAngle, 0.0f);
    EXPECT_EQ(car().steerInput, 0.0f);
}

TEST_F(DriveWindow, TheCameraButtonCyclesTheFourViews)
{
    play(2);
    auto& camera = component<eng::VehicleCameraController>("/MainCamera");
    EXPECT_EQ(camera.mode, 1);
    const int expected[] = {0, 3, 2, 1};
    for (int mode : expected) {
        click(1190, 180);  // the view button, 90 from the right, 180 down
        frames(2);
        EXPECT_EQ(camera.mode, mode);
    }
}

// Pictures drawn offscreen.
class DrivePicture : public DriveWindow {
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
        DriveWindow::SetUp();
        painter_ = std::make_unique<app::ScenePainter>(*view_);
    }
    void TearDown() override
    {
        painter_.reset();
        DriveWindow::TearDown();
    }

    eng::gfx::Image picture(const std::string& file) { return testing_support::picture(*view_, *painter_, *engine_, file); }

    static inline std::unique_ptr<app::GpuView> view_;
    static inline std::string reason_;
    std::unique_ptr<app::ScenePainter> painter_;
};

struct Rgb {
    int r, g, b;
};

Rgb at(const eng::gfx::Image& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

// The share of pixels in a box for which `pred` holds.
template <class Pred>
double share(const eng::gfx::Image& image, int x0, int y0, int x1, int y1, Pred pred)
{
    int hits = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            hits += pred(at(image, x, y)) ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

bool orange(Rgb c) { return c.r > 150 && c.g > 60 && c.g < 170 && c.b < 90; }
bool darkBlue(Rgb c) { return c.r < 60 && c.g < 70 && c.b > 40 && c.b < 110; }

TEST_F(DrivePicture, TheHudShowsItsControlsAndTheWheelTurnsWithTheFinger)
{
    play(1);
    auto& wheel = component<game::SteeringWheel>("/DriveHud/Hud/Controls/SteeringWheel");
    wheel.wheelBeingHeld = true;
    wheel.wheelAngle = 0.0f;
    frames(1);
    const eng::gfx::Image straight = picture("Level6-Hud.png");
    // The wheel's hub at its centre (190, 540); its first spoke across, its second upright.
    EXPECT_TRUE(orange(at(straight, 190, 540)));
    EXPECT_GT(share(straight, 100, 535, 150, 545, darkBlue), 0.8) << "the spoke across the wheel";
    // The race pedal, green, at (1170, 570); the lives panel in the top left.
    const Rgb race = at(straight, 1170, 530);
    EXPECT_GT(race.g, race.r + 60);

    wheel.wheelAngle = 45.0f;
    frames(1);
    const eng::gfx::Image turned = picture("Level6-HudWheelTurned.png");
    EXPECT_LT(share(turned, 100, 535, 150, 545, darkBlue), 0.3) << "the spokes turned away from across";
    // Turned clockwise by 45 degrees, a spoke now runs from the top left to the bottom right.
    const int d = 50;
    EXPECT_TRUE(darkBlue(at(turned, 190 - static_cast<int>(d * 0.7071f), 540 - static_cast<int>(d * 0.7071f))));
    EXPECT_TRUE(darkBlue(at(turned, 190 + static_cast<int>(d * 0.7071f), 540 + static_cast<int>(d * 0.7071f))));
}

TEST_F(DrivePicture, TheCarStandsOnTheRoadInFrontOfTheCamera)
{
    play(2);
    send(keyEvent(SDLK_UP, true));
    frames(60);
    send(keyEvent(SDLK_UP, false));
    frames(30);
    const eng::gfx::Image image = picture("Level6-Car.png");
    // Behind and above the tiger's orange car: its paint fills part of the middle of the picture,
    // the grey road lies under it.
    EXPECT_GT(share(image, 480, 300, 800, 560, orange), 0.08);
    const auto grey = [](Rgb c) { return std::abs(c.r - c.g) < 18 && std::abs(c.g - c.b) < 22 && c.r > 40 && c.r < 140; };
    EXPECT_GT(share(image, 400, 600, 880, 700, grey), 0.3);
}

} // namespace
