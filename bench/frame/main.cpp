// Frame costs of the engine, printed as the figures docs/performance.md lists:
//   frame_bench peer N B FRAMES   the peer workload's mean frame in microseconds
//   frame_bench loop [N]          a frame of N spinners against a plain loop of their virtual calls
//   frame_bench growth            the frame of 100,000 spinners against that of 10,000
//   frame_bench load [N]          loading a scene file of N objects
//   frame_bench levels [digest] [NAME]   headless play of every level*_finish scenario (or those
//                                 whose name holds NAME) against real time, or the hash of its poses
#include "bench/frame/BenchScene.h"
#include "bench/frame/BenchSpinner.h"
#include "bench/frame/LevelPlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double microsecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The median over `repeats` runs of the mean frame of `frames` frames, after 60 frames to warm up.
double frameMicroseconds(eng::Engine& engine, int frames, int repeats)
{
    for (int i = 0; i < 60; ++i) {
        engine.frame(kFrame);
    }
    std::vector<double> runs;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) {
            engine.frame(kFrame);
        }
        runs.push_back(microsecondsSince(t0) / frames);
    }
    return median(runs);
}

int peer(int spinners, int boxes, int frames)
{
    bench::BenchEngine bench;
    if (!bench.load(bench.writePeerScene(spinners, boxes))) {
        return 1;
    }
    std::printf("ours: %d scripted objects, %d bodies\n", spinners, boxes);
    std::printf("ours frame: %.1f us per frame over %d frames\n", frameMicroseconds(bench.engine(), frames, 3), frames);
    return 0;
}

int loop(int spinners)
{
    bench::BenchEngine bench;
    if (!bench.load(bench.writePeerScene(spinners, 0))) {
        return 1;
    }
    const double frame = frameMicroseconds(bench.engine(), 300, 5);
    std::vector<eng::Component*> same;
    for (eng::Component* c : bench.engine().scene().components()) {
        if (dynamic_cast<bench::BenchSpinner*>(c)) {
            same.push_back(c);
        }
    }
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 300; ++i) {
            for (eng::Component* c : same) {
                c->update();
            }
        }
        runs.push_back(microsecondsSince(t0) / 300);
    }
    const double plain = median(runs);
    std::printf("frame of %d spinners: %.1f us; plain loop of their update calls: %.1f us\n", spinners, frame, plain);
    std::printf("frame/loop %d = %.2f\n", spinners, frame / plain);
    return 0;
}

// Both scenes are timed in turns, so that a change in the machine's load meets both alike.
int growth()
{
    bench::BenchEngine small;
    bench::BenchEngine large;
    if (!small.load(small.writePeerScene(10000, 0)) || !large.load(large.writePeerScene(100000, 0))) {
        return 1;
    }
    frameMicroseconds(small.engine(), 60, 1);
    frameMicroseconds(large.engine(), 60, 1);
    std::vector<double> smallRuns;
    std::vector<double> largeRuns;
    std::vector<double> ratios;
    for (int r = 0; r < 11; ++r) {
        smallRuns.push_back(frameMicroseconds(small.engine(), 100, 1));
        largeRuns.push_back(frameMicroseconds(large.engine(), 30, 1));
        ratios.push_back(largeRuns.back() / smallRuns.back());
    }
    std::printf("frame of 10000 spinners: %.1f us; of 100000: %.1f us\n", median(smallRuns), median(largeRuns));
    std::printf("growth 10000 to 100000 = %.2f\n", median(ratios));
    return 0;
}

int load(int objects)
{
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        bench::BenchEngine bench;
        const std::filesystem::path file = bench.writeFlatScene(objects);
        const auto t0 = Clock::now();
        if (!bench.load(file)) {
            return 1;
        }
        runs.push_back(microsecondsSince(t0) / 1000.0);
    }
    std::printf("load of %d objects = %.1f ms\n", objects, median(runs));
    return 0;
}

int argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "peer") {
        return peer(argument(argc, argv, 2, 10000), argument(argc, argv, 3, 60), argument(argc, argv, 4, 600));
    }
    if (command == "loop") {
        return loop(argument(argc, argv, 2, 10000));
    }
    if (command == "growth") {
        return growth();
    }
    if (command == "load") {
        return load(argument(argc, argv, 2, 10000));
    }
    if (command == "levels") {
        const bool digest = argc > 2 && std::strcmp(argv[2], "digest") == 0;
        const int nameAt = digest ? 3 : 2;
        return bench::playLevels(digest, argc > nameAt ? argv[nameAt] : "");
    }
    std::fprintf(stderr, "usage: frame_bench peer N B FRAMES | loop [N] | growth | load [N] | levels [digest] [NAME]\n");
    return 2;
}
