// The sound device's queue, fed from the engine's mixer on the main thread.
#include "app/window/AudioOutput.h"
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs with SDL's audio driver set to `driver` for the test's length.
class AudioDriver {
public:
    explicit AudioDriver(const char* driver)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            old_ = old;
            had_ = true;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriver()
    {
        // A variable that was unset before is removed again, not left behind as an empty string.
        if (had_) {
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::string old_;
    bool had_ = false;
};

TEST(AudioOutput, KeepsBetweenFiftyAndEightyMillisecondsQueued)
{
    // Set before open(), so that the device is opened with this driver.
    AudioDriver dummy("dummy");
    app::AudioOutput out;
    if (!out.open()) {
        GTEST_SKIP() << "SDL has no dummy audio driver here";
    }
    eng::AudioSystem mixer;
    out.pump(mixer);
    const double first = out.queuedMilliseconds();
    // A single pump on an empty queue must bring it above 50 ms.
    EXPECT_GT(first, 50.0);
    EXPECT_LE(first, 80.0);
    out.pump(mixer);
    EXPECT_LE(out.queuedMilliseconds(), 80.0) << "a full queue is not topped up";
    // About 320 ms at roughly one pump per 60 Hz frame; the upper bound must hold after each.
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(16);
        out.pump(mixer);
        EXPECT_LE(out.queuedMilliseconds(), 80.0);
    }
}

TEST(AudioOutput, WithNoDeviceTheGameRunsSilentAndSaysSoOnce)
{
    AudioDriver none("no-such-driver");
    ::testing::internal::CaptureStderr();
    app::AudioOutput out;
    eng::AudioSystem mixer;
    // Pumped without a successful open(), as a game without sound would do each frame.
    for (int i = 0; i < 5; ++i) {
        out.pump(mixer);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(out.open());
    EXPECT_EQ(out.queuedMilliseconds(), 0.0);
    EXPECT_NE(said.find("silent"), std::string::npos) << said;
    // First and last occurrence coincide, so five pumps gave one message.
    EXPECT_EQ(said.find("silent"), said.rfind("silent")) << said;
}

} // namespace
