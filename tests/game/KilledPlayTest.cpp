// The game killed with SIGKILL at random moments of play that writes the store every frame loses
// no frame whose commit had returned, and leaves a file that opens cleanly.
#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "game/GameTypes.h"
#include "game/menus/GameSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kLoaded = -1;

eng::EngineSettings playSettings(const std::filesystem::path& dataDir)
{
    eng::EngineSettings settings = eng::defaultEngineSettings();
    settings.scenesDir = std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
    settings.dataDir = dataDir;
    settings.echoLog = false;
    game::GameSettings::configure(settings);
    return settings;
}

// Runs in the forked child until killed: a run level played with the controls held, the frame
// number written every frame and sent down the pipe once the frame's commit has reached the file.
// A first report of kLoaded says the level has loaded and play begins.
[[noreturn]] void play(const std::filesystem::path& dataDir, int firstFrame, int reportFd)
{
    eng::Engine engine(playSettings(dataDir));
    eng::installEngineSystems(engine);
    engine.store().setInt("SelectedBus", 1);
    if (!engine.loadSceneNow("Level1")) {
        _exit(3);
    }
    const int loaded = kLoaded;
    if (write(reportFd, &loaded, sizeof loaded) != sizeof loaded) {
        _exit(1);
    }
    eng::Input& input = engine.system<eng::Input>();
    for (int frame = firstFrame;; ++frame) {
        input.setTouchAxis("Vertical", 1.0f);
        input.setTouchAxis("Horizontal", static_cast<float>(frame % 40 - 20) / 20.0f);
        engine.store().setInt("frame", frame);
        engine.store().setFloat("Time", static_cast<float>(engine.clock().fixedTime));
        engine.frame(1.0f / 60.0f);
        // A frame whose changes wait for a checkpoint is reported with the commit that writes it.
        if (!engine.store().hasPending() && write(reportFd, &frame, sizeof frame) != sizeof frame) {
            _exit(1);
        }
    }
}

TEST(KilledPlay, LosesNoCommittedFrame)
{
    static const bool registered = [] {
        eng::registerEngineTypes();
        game::registerGameTypes();
        return true;
    }();
    (void)registered;
    constexpr int rounds = 15;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMicroseconds(100000, 400000);
    testing_support::TempDir data;

    int committed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            play(data.path(), committed + 1, fds[1]);
        }
        close(fds[1]);
        // The kill comes at a random moment of play, however long the level took to load.
        int first = 0;
        ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first)) << "the game ended before it played";
        ASSERT_EQ(first, kLoaded);
        usleep(static_cast<useconds_t>(killAfterMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        std::string reports;
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
            reports.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended by itself: " << status;
        if (reports.size() >= sizeof(int)) {
            int last = 0;
            std::memcpy(&last, reports.data() + reports.size() / sizeof(int) * sizeof(int) - sizeof last, sizeof last);
            committed = last;
        }

        eng::Log log;
        log.setEcho(false);
        eng::Store store(data.path(), log);
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        ASSERT_FALSE(store.cannotSave());
        ASSERT_GE(store.getInt("frame"), committed);
        if (committed > 0) {
            ASSERT_EQ(store.getInt("SelectedBus"), 1);
        }
    }
    EXPECT_GT(committed, rounds) << "the game hardly played a frame before it was killed";
}

} // namespace
