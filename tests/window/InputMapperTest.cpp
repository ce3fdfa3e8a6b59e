// SDL events as the window gets them, turned into the engine's input and pause notices.
#include "app/GameSetup.h"
#include "app/window/FocusPause.h"
#include "app/window/InputFeed.h"
#include "app/window/InputMapper.h"
#include "app/window/WindowEvents.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/character/CharacterControllerScript.h"

#include "window/SdlEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::Key;

// Hears the pause notices the engine sends to components.
class PauseProbe : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<PauseProbe>& t) { t.op("OnApplicationPause", &PauseProbe::OnApplicationPause); }
    void OnApplicationPause(int paused) { heard.push_back(paused); }
    // The whole history is kept, so a step that must send no notice shows as an unchanged list.
    std::vector<int> heard;
};

using testing_support::finger;
using testing_support::keyEvent;
using testing_support::mouseButton;
using testing_support::mouseMotion;

// A window event with just its kind filled in; the other fields stay zero.
SDL_Event windowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Tests the input path without a window: send() hands SDL events straight to the mapper, which
// passes them on to a real engine, and frame() lets the engine act on them. The results are read
// from the engine's Input and UiSystem, or from the scene it ends up in.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::registerAllTypes();
        if (!eng::TypeRegistry::get().find("PauseProbe")) {
            eng::TypeRegistry::get().add<PauseProbe>("PauseProbe");
        }
        dataDir_ = fs::path(WINDOW_ARTIFACTS_DIR) /
                   ("input-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        eng::EngineSettings settings = eng::defaultEngineSettings();
        settings.scenesDir = app::scenesDir();
        settings.dataDir = dataDir_;
        settings.echoLog = false;
        settings.threadedLoads = false; // scene changes take a known number of frames
        engine_ = std::make_unique<eng::Engine>(settings);
        app::installSystems(*engine_);
        ASSERT_TRUE(engine_->loadSceneNow("MainMenu"));
        frame();
        // The frame's size in pixels comes first, the window's in its own units second. They are
        // equal here, so event positions are pixel positions unless a test sets other sizes.
        mapper_.setSizes(eng::Vec2(1280.0f, 720.0f), eng::Vec2(1280.0f, 720.0f));
    }

    void TearDown() override
    {
        // The engine goes before the data folder it was given is removed.
        engine_.reset();
        fs::remove_all(dataDir_);
    }

    // Pointer presses reach the interface within this call, so tests read ui().pressed() straight
    // after it. Keys and axes are read after the next frame().
    void send(const SDL_Event& e) { mapper_.handle(e, *engine_); }
    void frame()
    {
        // Has to come before the engine's frame, so that the movement gathered since the last one
        // is what this frame reads.
        mapper_.beginFrame(*engine_);
        engine_->frame(1.0f / 60.0f);
    }
    // Runs frames until the scene changes to `name`, at most `frames` of them.
    bool reaches(const std::string& name, int frames = 600)
    {
        // The name is checked before a frame is run, so none runs if the scene is already there.
        // The default 600 frames are ten seconds of game time.
        for (int i = 0; i < frames && engine_->sceneName() != name; ++i) {
            frame();
        }
        return engine_->sceneName() == name;
    }
    eng::Input& input() { return engine_->system<eng::Input>(); }
    eng::UiSystem& ui() { return engine_->system<eng::UiSystem>(); }

    fs::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    app::InputMapper mapper_;
};

TEST_F(WindowInput, AMouseClickOnPlayPressesTheButtonAndOpensTheShop)
{
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 400));
    EXPECT_TRUE(mapper_.pointer().held);
    ASSERT_NE(ui().pressed(), nullptr);
    EXPECT_EQ(ui().pressed()->name(), "PlayButton");
    send(mouseButton(SDL_MOUSEBUTTONUP, 640, 400));
    EXPECT_FALSE(mapper_.pointer().held);
    // The click opens the shop through a scene change, which may take several frames, so the test
    // waits for the scene by name.
    EXPECT_TRUE(reaches("BusSelection"));
}

TEST_F(WindowInput, OnAHighDensityScreenWindowUnitsBecomePixels)
{
    // The frame has twice the pixels of the window's units, and the canvas scales up with it.
    mapper_.setSizes(eng::Vec2(2560.0f, 1440.0f), eng::Vec2(1280.0f, 720.0f));
    // The mapper and the interface each hold a screen size, so both are told. With one left at
    // 1280x720, the click and the button would no longer meet.
    ui().setScreenSize(eng::Vec2(2560.0f, 1440.0f));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 400));
    // 640 * 2560 / 1280 = 1280 across and 400 * 1440 / 720 = 800 down.
    EXPECT_EQ(mapper_.pointer().position, eng::Vec2(1280.0f, 800.0f));
    ASSERT_NE(ui().pressed(), nullptr);
    EXPECT_EQ(ui().pressed()->name(), "PlayButton");
}

TEST_F(WindowInput, EveryFingerIsAPointerOfItsOwn)
{
    // SDL gives finger positions as fractions of the window, so this is pixel (640, 400), on PLAY.
    // SDL's finger 7 becomes pointer 0 of the interface, and finger 8 below becomes pointer 1.
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 400.0f / 720.0f));
    ASSERT_NE(ui().pressed(0), nullptr);
    EXPECT_EQ(ui().pressed(0)->name(), "PlayButton");
    send(finger(SDL_FINGERDOWN, 8, 1170.0f / 1280.0f, 60.0f / 720.0f)); // on QUIT
    ASSERT_NE(ui().pressed(1), nullptr);
    EXPECT_EQ(ui().pressed(1)->name(), "QuitButton");
    send(finger(SDL_FINGERMOTION, 8, 0.1f, 0.9f));
    send(finger(SDL_FINGERUP, 8, 0.1f, 0.9f)); // slid off QUIT before lifting: no click
    EXPECT_EQ(ui().pressed(1), nullptr);
    EXPECT_EQ(ui().pressed(0)->name(), "PlayButton");
    // Mouse events SDL makes up from touches do not press again.
    SDL_Event copy = mouseButton(SDL_MOUSEBUTTONUP, 1170, 60);
    // SDL puts this id in `which` for mouse events it makes from touches. If the mapper took this
    // release for a real one, it would let go of the pointer while finger 7 is still on PLAY.
    copy.button.which = SDL_TOUCH_MOUSEID;
    send(copy);
    EXPECT_TRUE(mapper_.pointer().held);
    send(finger(SDL_FINGERUP, 7, 0.5f, 400.0f / 720.0f));
    EXPECT_FALSE(mapper_.pointer().held);
    // QUIT was pressed but its finger lifted elsewhere, so no quit may have been asked for. PLAY,
    // lifted in place, still clicks.
    EXPECT_FALSE(engine_->application().quitRequested);
    EXPECT_TRUE(reaches("BusSelection"));
}

TEST_F(WindowInput, CancelledPointersLetGoWithoutAClick)
{
    // The page's way: pointers by the browser's ids, taken away when the page is hidden.
    app::InputFeed feed;
    // Ids 4 and 9 are the caller's own; the interface knows these fingers as pointers 0 and 1, in
    // the order they went down.
    feed.pointerDown(4, eng::Vec2(640.0f, 400.0f), *engine_); // on PLAY
    feed.pointerDown(9, eng::Vec2(1170.0f, 60.0f), *engine_); // on QUIT
    EXPECT_EQ(feed.heldPointers(), 2);
    EXPECT_EQ(feed.pointer().position, eng::Vec2(640.0f, 400.0f)) << "the first finger down is the pointer";
    feed.pointerCancel(4, *engine_);
    EXPECT_EQ(ui().pressed(0), nullptr);
    ASSERT_NE(ui().pressed(1), nullptr);
    // With the first finger cancelled, the pointer passes to the one still down.
    EXPECT_EQ(feed.pointer().position, eng::Vec2(1170.0f, 60.0f));
    feed.cancelAll(*engine_);
    EXPECT_EQ(feed.heldPointers(), 0);
    EXPECT_FALSE(feed.pointer().held);
    EXPECT_EQ(ui().pressed(1), nullptr);
    // Half a second of frames gives a click taken by mistake time to show, as a change of scene or
    // as the exit dialog.
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(engine_->sceneName(), "MainMenu");
    EXPECT_FALSE(engine_->scene().findByPath("/Canvas/ExitDialog")->activeSelf());

    // The pointer axes follow the finger that went down last: the stick's thumb does not turn the
    // camera that the other finger drags.
    feed.pointerDown(1, eng::Vec2(100.0f, 650.0f), *engine_);
    feed.pointerDown(2, eng::Vec2(300.0f, 650.0f), *engine_);
    feed.pointerMove(1, eng::Vec2(150.0f, 650.0f), eng::Vec2(50.0f, 0.0f), *engine_);
    feed.pointerMove(2, eng::Vec2(320.0f, 640.0f), eng::Vec2(20.0f, -10.0f), *engine_);
    // The feed is local to this test, so the fixture's frame() will not do: it begins the frame on
    // mapper_, which has seen none of these pointers.
    const auto feedFrame = [&] {
        feed.beginFrame(*engine_);
        engine_->frame(1.0f / 60.0f);
    };
    feedFrame();
    // Finger 2 moved by (20, -10) and ten pixels make one unit, so X is 2. Screen y runs
    // downwards, so -10 is a move up and gives +1. Finger 1's 50 px would have added 5.
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input().getAxis("Mouse Y"), 1.0f);
    feed.pointerUp(2, eng::Vec2(320.0f, 640.0f), *engine_);
    feed.pointerMove(1, eng::Vec2(160.0f, 650.0f), eng::Vec2(10.0f, 0.0f), *engine_);
    feedFrame();
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), 1.0f) << "the one left is the last down";
    feed.pointerUp(1, eng::Vec2(160.0f, 650.0f), *engine_);

    // A finger down again takes the lowest free pointer number.
    feed.pointerDown(12, eng::Vec2(640.0f, 400.0f), *engine_);
    EXPECT_NE(ui().pressed(0), nullptr);
    feed.pointerUp(12, eng::Vec2(640.0f, 400.0f), *engine_);
    EXPECT_TRUE(reaches("BusSelection"));
}

TEST_F(WindowInput, DraggingSetsThePointerAxesForOneFrame)
{
    // Drag on the background (no element takes it): 30 px right and 10 px up.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 650));
    send(mouseMotion(120, 645, 20, -5, SDL_BUTTON_LMASK));
    send(mouseMotion(130, 640, 10, -5, SDL_BUTTON_LMASK));
    frame();
    // Both motions count: 20 + 10 = 30 px right gives 3.0, and 5 + 5 = 10 px up gives 1.0.
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input().getAxis("Mouse Y"), 1.0f);
    frame();
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), 0.0f) << "no movement in this frame";
    EXPECT_FLOAT_EQ(input().getAxis("Mouse Y"), 0.0f);
    send(mouseButton(SDL_MOUSEBUTTONUP, 130, 640));

    send(mouseMotion(300, 300, 40, 40, 0));
    frame();
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), 0.0f) << "moving with no button held turns nothing";
    // The right button held turns the camera too, without pressing the interface.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 400, SDL_BUTTON_RIGHT));
    send(mouseMotion(600, 400, -40, 0, SDL_BUTTON_RMASK));
    frame();
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), -4.0f);
    // (640, 400) is on PLAY, where a left press would have set pressed().
    EXPECT_EQ(ui().pressed(), nullptr);
}

TEST_F(WindowInput, KeysDriveTheKeyboardTheTouchAxesAndTheTouchButtons)
{
    // One key with the engine key it must hold down and the touch axis it must push, with the
    // value while held.
    struct Case {
        SDL_Keycode key;
        Key expected;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {SDLK_RIGHT, Key::RightArrow, "Horizontal", 1.0f}, {SDLK_d, Key::D, "Horizontal", 1.0f},
        {SDLK_LEFT, Key::LeftArrow, "Horizontal", -1.0f}, {SDLK_a, Key::A, "Horizontal", -1.0f},
        {SDLK_UP, Key::UpArrow, "Vertical", 1.0f},         {SDLK_w, Key::W, "Vertical", 1.0f},
        {SDLK_DOWN, Key::DownArrow, "Vertical", -1.0f},    {SDLK_s, Key::S, "Vertical", -1.0f},
    };
    // Each key is released before the next goes down, so a value left on the axis would show in
    // the second half of the round and not pass for the next key's.
    for (const Case& c : cases) {
        send(keyEvent(c.key, true));
        frame();
        EXPECT_TRUE(input().getKey(c.expected)) << SDL_GetKeyName(c.key);
        EXPECT_FLOAT_EQ(input().touchAxis(c.axis), c.value) << SDL_GetKeyName(c.key);
        send(keyEvent(c.key, false));
        frame();
        EXPECT_FALSE(input().getKey(c.expected));
        EXPECT_FLOAT_EQ(input().touchAxis(c.axis), 0.0f) << SDL_GetKeyName(c.key) << " released";
    }

    // Both directions at once cancel out; letting go of one key of a pair keeps the other's.
    send(keyEvent(SDLK_LEFT, true));
    send(keyEvent(SDLK_RIGHT, true));
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal"), 0.0f);
    // LEFT goes, D joins RIGHT, then RIGHT goes, all before one frame. D alone must keep the axis
    // at 1; clearing the axis on a release would give 0.
    send(keyEvent(SDLK_LEFT, false));
    send(keyEvent(SDLK_d, true));
    send(keyEvent(SDLK_RIGHT, false));
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal"), 1.0f);

    send(keyEvent(SDLK_SPACE, true));
    send(keyEvent(SDLK_RSHIFT, true));
    frame();
    EXPECT_TRUE(input().getKeyDown(Key::Space));
    EXPECT_TRUE(input().touchButton("Jump"));
    EXPECT_TRUE(input().touchButton("Sprint"));
    // The left shift goes down before the right one comes up, so Sprint has a key holding it
    // throughout.
    send(keyEvent(SDLK_LSHIFT, true));
    send(keyEvent(SDLK_RSHIFT, false));
    send(keyEvent(SDLK_SPACE, false));
    frame();
    EXPECT_TRUE(input().touchButton("Sprint")) << "the left shift still holds it";
    EXPECT_TRUE(input().getKey(Key::LeftShift));
    EXPECT_FALSE(input().touchButton("Jump"));
}

// Level1's cat, standing on the course after the objective: each way of pressing jump, made and
// let go between two frames, starts a jump in the next frame.
TEST_F(WindowInput, AJumpTappedBetweenTwoFramesJumpsInTheNextFrame)
{
    // Set before the load, so the value is in the store by the time the level starts.
    engine_->store().setInt("SelectedBus", 1);
    ASSERT_TRUE(engine_->loadSceneNow("Level1"));
    frame();
    // Clicked on the button itself and not through a pointer, so no press is left over to disturb
    // the jumps below.
    engine_->scene().findByPath("/Canvas/ObjectiveDialog/OkButton")->getComponent<eng::Button>()->click();
    auto* cat = engine_->findFirst<game::CharacterControllerScript>();
    ASSERT_NE(cat, nullptr);
    // The JUMP button: 170 square, 130 in from the right and 140 up from the bottom of 1280x720.
    const eng::Vec2 jump(1150.0f, 580.0f);
    // One way of jumping: the press and its release, sent together with no frame between them.
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
    };
    const Case cases[] = {
        {"Space", {keyEvent(SDLK_SPACE, true), keyEvent(SDLK_SPACE, false)}},
        {"a click on JUMP",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 1150, 580), mouseButton(SDL_MOUSEBUTTONUP, 1150, 580)}},
        {"a touch on JUMP",
         {finger(SDL_FINGERDOWN, 3, jump.x / 1280.0f, jump.y / 720.0f),
          finger(SDL_FINGERUP, 3, jump.x / 1280.0f, jump.y / 720.0f)}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 90; ++i) {
            frame(); // lands and stands still
        }
        // The cat must not be rising already, or the check after the tap would pass without a new
        // jump.
        ASSERT_LE(cat->moveDirection.y, 0.0f) << c.name;
        for (const SDL_Event& e : c.events) {
            send(e);
        }
        // The release has arrived before this frame, so looking at what is held now would miss the
        // tap. The press itself has to be kept until the frame reads it.
        frame();
        EXPECT_TRUE(input().touchButtonDown("Jump")) << c.name;
        EXPECT_GT(cat->moveDirection.y, 0.0f) << c.name << " did not jump";
    }
}

TEST_F(WindowInput, EveryKeyTheGameKnowsHasAKeyAndBackIsEscape)
{
    const SDL_Keycode keys[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_f,      SDLK_w,        SDLK_a,
                                SDLK_s,      SDLK_d,      SDLK_r,     SDLK_g,      SDLK_LEFT,     SDLK_RIGHT,
                                SDLK_UP,     SDLK_DOWN,   SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_TAB,   SDLK_LCTRL,
                                SDLK_RCTRL,  SDLK_LSHIFT, SDLK_F3};
    // One flag per engine key. The first loop sets the flag of the key each SDL key maps to; the
    // second finds engine keys that nothing in the list reaches. A key added to the engine fails
    // here until the list and the mapping have it too.
    std::vector<bool> seen(eng::kKeyCount, false);
    for (SDL_Keycode k : keys) {
        const auto key = app::keyFor(k);
        ASSERT_TRUE(key) << SDL_GetKeyName(k);
        seen[static_cast<size_t>(*key)] = true;
    }
    for (int i = 0; i < eng::kKeyCount; ++i) {
        EXPECT_TRUE(seen[static_cast<size_t>(i)]) << eng::keyName(static_cast<Key>(i)) << " has no key";
    }
    EXPECT_EQ(app::keyFor(SDLK_AC_BACK), Key::Escape);
    // A key the game does not use gives no value, so it cannot pass for another key.
    EXPECT_EQ(app::keyFor(SDLK_z), std::nullopt);

    // Escape on the main menu asks whether to quit.
    send(keyEvent(SDLK_AC_BACK, true));
    frame();
    EXPECT_TRUE(engine_->scene().findByPath("/Canvas/ExitDialog")->activeSelf());
}

TEST_F(WindowInput, LosingFocusOrBeingMinimisedPausesTheGameUntilItComesBack)
{
    auto& probe = engine_->createObject("Probe").addComponent<PauseProbe>();
    app::FocusPause focus;
    // `heard` is the full list expected so far, not just what this step adds.
    struct Step {
        Uint8 event;
        bool paused;
        std::vector<int> heard;
    };
    // A notice goes out when the paused state changes, not for each event. Losing focus while
    // minimised adds no second 1. RESTORED alone does not resume, as the focus is still away, and
    // MOVED changes nothing. The focus coming back then sends the single 0.
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, {1}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false, {1, 0}},
        {SDL_WINDOWEVENT_MINIMIZED, true, {1, 0, 1}},
        {SDL_WINDOWEVENT_FOCUS_LOST, true, {1, 0, 1}},
        {SDL_WINDOWEVENT_RESTORED, true, {1, 0, 1}},
        {SDL_WINDOWEVENT_MOVED, true, {1, 0, 1}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false, {1, 0, 1, 0}},
    };
    int n = 0;
    for (const Step& s : steps) {
        // The notice is delivered within this call, so `heard` is checked without running a frame.
        app::applyWindowEvent(windowEvent(s.event), focus, *engine_);
        EXPECT_EQ(focus.paused(), s.paused) << "step " << n;
        EXPECT_EQ(probe.heard, s.heard) << "step " << n;
        ++n;
    }
}

} // namespace
