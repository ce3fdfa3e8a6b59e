/*
 * Turns key and touch writes made between frames into per-frame states, and mixes set axis values
 * with keys. Writes land in a Latch's live and since flags; beginFrame steps each latch, and the
 * edges it works out stand until the next step. input() reaches the current engine's Input through
 * a per-thread cache.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
bool isDeviceAxis(const std::string& name)
{
    return name == "Horizontal" || name == "Vertical" || name == "Mouse X" || name == "Mouse Y";
}
} // namespace

void Input::Latch::write(bool value)
{
    // Only a change of live counts, so writing true again while pressed makes no second press.
    if (value && !live) {
        pressedSince = true;
    } else if (!value && live) {
        releasedSince = true;
    }
    live = value;
}

void Input::Latch::step()
{
    // A tap between frames leaves live false but pressedSince true, so this step gives down and
    // held; the next finds both false and gives up.
    const bool now = live || pressedSince;
    down = pressedSince;
    // A release and new press while held give up and down in the same frame.
    up = held && (releasedSince || !now);
    held = now;
    pressedSince = false;
    releasedSince = false;
}

void Input::beginFrame(Engine&)
{
    for (Latch& k : keys_) {
        k.step();
    }
    for (auto& [name, b] : touchButtons_.entries) {
        b.step();
    }
}

float Input::keyAxis(Key negative, Key negativeAlt, Key positive, Key positiveAlt) const
{
    const bool plus = getKey(positive) || getKey(positiveAlt);
    const bool minus = getKey(negative) || getKey(negativeAlt);
    // Opposite keys pressed together cancel to 0.
    return static_cast<float>(plus) - static_cast<float>(minus);
}

float Input::getAxis(const std::string& name) const
{
    if (!isDeviceAxis(name)) {
        if (reportedAxes_.insert(name).second) {
            log().error("input: no axis named '" + name + "' (Horizontal, Vertical, Mouse X, Mouse Y); it reads 0");
        }
        return 0.0f;
    }
    const auto it = deviceAxes_.find(name);
    const float set = it == deviceAxes_.end() ? 0.0f : it->second;
    float keys = 0.0f;
    if (name == "Horizontal") {
        keys = keyAxis(Key::LeftArrow, Key::A, Key::RightArrow, Key::D);
    } else if (name == "Vertical") {
        keys = keyAxis(Key::DownArrow, Key::S, Key::UpArrow, Key::W);
    } else {
        return set;
    }
    // A tie goes to the set value: 0.3 with no key reads 0.3, and with D held it reads 1.
    return std::clamp(std::fabs(set) >= std::fabs(keys) ? set : keys, -1.0f, 1.0f);
}

void Input::setDeviceAxis(const std::string& name, float value)
{
    if (!isDeviceAxis(name)) {
        log().error("input: no axis named '" + name + "' (Horizontal, Vertical, Mouse X, Mouse Y) to set");
        return;
    }
    deviceAxes_[name] = value;
}

const Input::Latch* Input::touchLatch(const std::string& name) const
{
    return touchButtons_.find(name);
}

float Input::touchAxis(const std::string& name) const
{
    const float* value = touchAxes_.find(name);
    return value ? *value : 0.0f;
}

bool Input::touchButton(const std::string& name) const
{
    const Latch* b = touchLatch(name);
    // live makes a press readable before the next beginFrame; held keeps it on until the step
    // after its release.
    return b && (b->held || b->live);
}

bool Input::touchButtonDown(const std::string& name) const
{
    const Latch* b = touchLatch(name);
    return b && b->down;
}

bool Input::touchButtonUp(const std::string& name) const
{
    const Latch* b = touchLatch(name);
    return b && b->up;
}

namespace {

// The last engine input() served and its Input, forgotten when that Input goes.
struct LastInput {
    const Engine* engine = nullptr;
    Input* input = nullptr;
};
thread_local LastInput lastInput;

} // namespace

Input::~Input()
{
    // Otherwise a new engine at the old address would match the cache and get a pointer to this
    // destroyed Input.
    if (lastInput.input == this) {
        lastInput = {};
    }
}

Input& input()
{
    Engine& engine = Engine::current();
    if (lastInput.engine != &engine) {
        lastInput = {&engine, &engine.system<Input>()};
    }
    return *lastInput.input;
}

} // namespace eng
