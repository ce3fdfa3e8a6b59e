#pragma once
// Times the engine's step and a bare Bullet step of the same world in turn, so that both see the
// same machine load, and prints and records their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace bench {

template <class Ours, class Bare>
void measureStepRatio(benchmark::State& state, const char* label, Ours&& ours, Bare&& bare)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{};
    Clock::duration bulletTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        bare();
        const auto t2 = Clock::now();
        engineTime += t1 - t0;
        bulletTime += t2 - t1;
    }
    const double engineUs = std::chrono::duration<double, std::micro>(engineTime).count();
    const double bulletUs = std::chrono::duration<double, std::micro>(bulletTime).count();
    const double steps = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineUs / steps;
    state.counters["bullet_us"] = bulletUs / steps;
    state.counters["ratio"] = engineUs / bulletUs;
    std::printf("%s: %.3f\n", label, engineUs / bulletUs);
}

} // namespace bench
