// Pictures of the mission levels drawn offscreen: a valet level with the player on foot beside the
// car, and a fine level with the officer's dialog open. Rects are in pixels of a 1280x720 frame.
#include "app/GameSetup.h"
#include "app/window/GpuView.h"
#include "app/window/ScenePainter.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/ObjectiveDialogScript1.h"

#include "window/OffscreenScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Box {
    int x0, y0, x1, y1; // pixels, x1 and y1 outside
};

// The share of the box's pixels for which the test holds.
template <class Pred>
double share(const eng::gfx::Image& image, Box box, Pred pred)
{
    int hits = 0;
    int all = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            hits += pred(p[0], p[1], p[2]) ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(hits) / all : 0.0;
}

class MissionPicture : public ::testing::Test {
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

    // The level with its objective acknowledged and the player out of the car.
    void onFoot(const std::string& level)
    {
        ASSERT_TRUE(engine_->loadSceneNow(level)) << level;
        frames(2);
        engine_->findFirst<game::ObjectiveDialogScript1>()->OkButtonClicked();
        frames(2);
        engine_->findFirst<game::ExitCarScript>()->ExitCarClicked();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine_->frame(1.0f / 60.0f);
        }
    }

    eng::gfx::Image picture(const std::string& file)
    {
        return testing_support::picture(*view_, *painter_, *engine_, file);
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

// The joystick's pale knob at its centre (230, 490); the driving controls are gone.
const Box kKnob{215, 475, 245, 505};
const Box kRaceButton{1120, 500, 1220, 640};

bool pale(int r, int g, int b) { return r > 190 && g > 195 && b > 200; }

TEST_F(MissionPicture, OnFootAtTheValetLevelTheFigureAndTheJoystickShow)
{
    onFoot("Level11");
    frames(60);
    const eng::gfx::Image image = picture("Level11-on-foot.png");
    EXPECT_GT(share(image, kKnob, pale), 0.8) << "the joystick's knob";
    EXPECT_LT(share(image, kRaceButton, [](int r, int g, int b) { return g > r + 40 && g > b + 40; }), 0.2)
        << "no race button on foot";
    // The guest's blue shirt in the middle, below the horizon: bluer than the grey street and green grass.
    const double shirt = share(image, Box{560, 330, 720, 520}, [](int r, int g, int b) { return b > r + 50 && b > g + 20; });
    EXPECT_GT(shirt, 0.01) << "the walking figure";
}

TEST_F(MissionPicture, AtTheOfficerTheFineDialogCoversTheStreet)
{
    onFoot("Level14");
    object("/Guest").setPosition(object("/OfficerZone").position() - eng::Vec3(0.0f, 1.0f, 0.0f));
    frames(10);
    ASSERT_TRUE(object("/MissionHud/ChallanDialog").activeInHierarchy());
    const eng::gfx::Image image = picture("Level14-fine.png");
    // The dialog's card (#1b2a44) around its title and message; the joystick is hidden.
    const double card = share(image, Box{290, 190, 330, 530}, [](int r, int g, int b) {
        return std::abs(r - 0x1b) < 8 && std::abs(g - 0x2a) < 8 && std::abs(b - 0x44) < 8;
    });
    EXPECT_GT(card, 0.9);
    EXPECT_LT(share(image, kKnob, pale), 0.2) << "no joystick while the fine is read";
}

} // namespace
