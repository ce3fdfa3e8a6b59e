#pragma once
#include <cstdint>

namespace eng {

// The engine's clocks for the current frame.
struct Clock {
    float deltaTime = 0.0f;          // scaled frame time, capped by maximumDeltaTime
    float unscaledDeltaTime = 0.0f;  // real frame time, capped
    double time = 0.0;               // scaled seconds since start
    double realtime = 0.0;           // real seconds since start
    double fixedTime = 0.0;          // the physics clock: scaled seconds of physics steps done
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Milliseconds the last frame spent in each part, for the frame-time overlay.
struct FrameTimings {
    double update = 0.0;    // starts, per-frame and late work, routines, delayed calls
    double physics = 0.0;   // physics steps, with fixedUpdate and event delivery
    double draw = 0.0;      // the systems' draw step
    double total = 0.0;
};

} // namespace eng
