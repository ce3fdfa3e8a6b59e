/*
 * Collects pointer and key events between frames and hands them to the engine's interface and
 * input systems. Presses, drags and releases reach the interface at once, while dragged distance
 * and held movement keys are kept until beginFrame turns them into axis values. The list of held
 * pointers ties each id to a slot number from press to release, and moves or releases of an id not
 * in it are ignored.
 */
#include "app/window/InputFeed.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace app {

namespace {

// Opposite keys cancel out: left and right together give 0, right alone gives 1.
float axisOf(bool negative, bool positive) { return static_cast<float>(positive) - static_cast<float>(negative); }

} // namespace

InputFeedSettings defaultInputFeedSettings()
{
    InputFeedSettings s;
    s.mouseAxisPerPixel = 0.1f;
    return s;
}

InputFeed::InputFeed(InputFeedSettings settings) : settings_(settings) {}

std::vector<InputFeed::Held>::iterator InputFeed::find(PointerId id)
{
    return std::find_if(held_.begin(), held_.end(), [id](const Held& h) { return h.id == id; });
}

int InputFeed::freeSlot() const
{
    // The search ends because only finitely many slots are taken: with 0 and 2 held, 1 is
    // returned.
    for (int slot = 0;; ++slot) {
        if (std::none_of(held_.begin(), held_.end(), [slot](const Held& h) { return h.slot == slot; })) {
            return slot;
        }
    }
}

void InputFeed::updatePointer()
{
    pointer_.held = !held_.empty();
    if (pointer_.held) {
        pointer_.position = held_.front().position;
    }
}

void InputFeed::pointerDown(PointerId id, eng::Vec2 at, eng::Engine& engine)
{
    if (find(id) != held_.end()) {
        pointerCancel(id, engine); // its up was lost
    }
    const int slot = freeSlot();
    held_.push_back(Held{id, slot, at});
    updatePointer();
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerDown(at, slot);
    }
}

void InputFeed::pointerMove(PointerId id, eng::Vec2 at, eng::Vec2 moved, eng::Engine& engine)
{
    const auto it = find(id);
    if (it == held_.end()) {
        return;
    }
    if (it == held_.end() - 1) {
        moved_ += moved;
    }
    it->position = at;
    const int slot = it->slot;
    updatePointer();
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerDrag(at, slot);
    }
}

void InputFeed::pointerUp(PointerId id, eng::Vec2 at, eng::Engine& engine)
{
    const auto it = find(id);
    if (it == held_.end()) {
        return;
    }
    // The slot is copied first because erasing makes the iterator invalid.
    const int slot = it->slot;
    held_.erase(it);
    // updatePointer keeps the old position once the list is empty, so the release point is stored
    // here.
    if (held_.empty()) {
        pointer_.position = at;
    }
    updatePointer();
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerUp(at, slot);
    }
}

void InputFeed::pointerCancel(PointerId id, eng::Engine& engine)
{
    const auto it = find(id);
    if (it == held_.end()) {
        return;
    }
    const int slot = it->slot;
    held_.erase(it);
    updatePointer();
    if (auto* ui = engine.findSystem<eng::UiSystem>()) {
        ui->pointerCancel(slot);
    }
}

void InputFeed::cancelAll(eng::Engine& engine)
{
    // Each call removes one pointer, as ids are unique in the list, so the loop ends.
    while (!held_.empty()) {
        pointerCancel(held_.back().id, engine);
    }
}

void InputFeed::key(eng::Key key, bool down, eng::Engine& engine)
{
    auto* input = engine.findSystem<eng::Input>();
    if (!input) {
        return;
    }
    keys_[static_cast<size_t>(key)] = down;
    input->setKey(key, down);
    if (key == eng::Key::Space) {
        input->setTouchButton("Jump", down);
    }
}

void InputFeed::shift(bool right, bool down, eng::Engine& engine)
{
    shiftHeld_[right] = down;
    if (auto* input = engine.findSystem<eng::Input>()) {
        // Sprint stays on until both shift keys are up.
        input->setTouchButton("Sprint", shiftHeld_[0] || shiftHeld_[1]);
    }
}

void InputFeed::beginFrame(eng::Engine& engine)
{
    auto* input = engine.findSystem<eng::Input>();
    if (!input) {
        // Movement is dropped here too, so it cannot pile up while there is no input system.
        moved_ = eng::Vec2(0.0f);
        return;
    }
    input->setDeviceAxis("Mouse X", moved_.x * settings_.mouseAxisPerPixel);
    // Pixel y grows downwards, so the sign flips: a drag of 12 pixels up at 0.1 per pixel gives
    // 1.2.
    input->setDeviceAxis("Mouse Y", -moved_.y * settings_.mouseAxisPerPixel);
    moved_ = eng::Vec2(0.0f);

    using eng::Key;
    const auto held = [this](Key a, Key b) { return keys_[static_cast<size_t>(a)] || keys_[static_cast<size_t>(b)]; };
    const float horizontal = axisOf(held(Key::LeftArrow, Key::A), held(Key::RightArrow, Key::D));
    const float vertical = axisOf(held(Key::DownArrow, Key::S), held(Key::UpArrow, Key::W));
    // While no key is held the on-screen stick owns these axes, so only the release is written.
    if (horizontal != 0.0f || writtenHorizontal_ != 0.0f) {
        // Holding D writes 1 in each frame; after its release 0 is written once, and then nothing
        // until a key is held again.
        input->setTouchAxis("Horizontal", horizontal);
        writtenHorizontal_ = horizontal;
    }
    if (vertical != 0.0f || writtenVertical_ != 0.0f) {
        input->setTouchAxis("Vertical", vertical);
        writtenVertical_ = vertical;
    }
}

} // namespace app
