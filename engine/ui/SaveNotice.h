#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace eng {

class Object;

// Tells the player once, on screen, when progress cannot be saved: a label "SaveNotice" on a canvas
// over everything in the scene that is live, for a few seconds of real time.
class SaveNotice : public EngineSystem {
public:
    static constexpr const char* text = "Progress cannot be saved right now";
    static constexpr double seconds = 5.0;

    void endFrame(Engine& engine) override;

private:
    Handle<Object> label_;
    double shownAt_ = 0.0;
    bool shown_ = false;
};

} // namespace eng
