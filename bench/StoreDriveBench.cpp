#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A ten-minute drive at 60 frames a second: "Time" every frame, "BusSpeed" every 20 ms physics
// step, the joystick's two keys every frame. Between frames the thread sleeps for the rest of the
// frame's work (state.range(0) microseconds), so the checkpoint worker has the time it has in play.
// state.range(1): 1 checkpoints on the worker (the default), 0 on the frame.
void BM_DriveStore(benchmark::State& state)
{
    constexpr int frames = 10 * 60 * 60;
    constexpr double frameTime = 1.0 / 60.0;
    constexpr double physicsStep = 0.02;
    const auto otherWork = std::chrono::microseconds(state.range(0));
    std::string pattern = (fs::temp_directory_path() / "store-drive-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    const fs::path dir = pattern;
    const fs::path wal = dir / "progress.db-wal";
    for (auto _ : state) {
        eng::Log log;
        log.setEcho(false);
        eng::StoreSettings settings = eng::defaultStoreSettings();
        settings.backgroundCheckpoints = state.range(1) != 0;
        // Arg 2: 0 writes a transaction every frame; 1 lets the streaming keys wait as in the game.
        settings.streamingDelay = state.range(2) != 0 ? eng::defaultStoreSettings().streamingDelay : 0;
        eng::Store store(dir, log, settings);
        double worst = 0.0;
        int over1ms = 0;
        double total = 0.0;
        uintmax_t peakLog = 0;
        double physics = 0.0;
        double clock = 0.0;
        for (int frame = 0; frame < frames; ++frame) {
            const Clock::time_point start = Clock::now();
            clock += frameTime;
            while (physics + physicsStep <= clock) {
                physics += physicsStep;
                store.setFloat("BusSpeed", static_cast<float>(20.0 + 5.0 * std::sin(physics)));
            }
            store.setFloat("Time", static_cast<float>(physics));
            store.setFloat("JoyStickValX", static_cast<float>(frame % 7) / 7.0f);
            store.setFloat("JoyStickValY", 0.0f);
            store.commit();
            const double spent = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            worst = std::max(worst, spent);
            over1ms += spent > 1000.0;
            total += spent;
            std::error_code ec;
            const uintmax_t walSize = fs::file_size(wal, ec);
            peakLog = std::max(peakLog, ec ? uintmax_t{0} : walSize);
            std::this_thread::sleep_for(otherWork);
        }
        state.counters["worst_frame_us"] = worst;
        state.counters["mean_frame_us"] = total / frames;
        state.counters["frames_over_1ms"] = over1ms;
        state.counters["log_peak_kib"] = static_cast<double>(peakLog) / 1024.0;
        if (!log.lines().empty()) {
            state.SkipWithError(log.lines().front().c_str());
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_DriveStore)->Args({1000, 1, 0})->Args({1000, 0, 0})->Args({1000, 1, 1})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
