/*
 * Drives one frame and the lifecycle calls that decide which components take part in it. Waking,
 * activating or enabling a component calls awake and onEnable, enters it in its scene's running
 * lists through markEnabled, and queues it for start. The frame then empties the start queue, runs
 * the due physics steps and walks the running lists through runPass, which skips components not
 * yet started. Callbacks may create, disable or destroy components at almost any point, so loops
 * hold handles or recheck state after each call.
 */
#include "engine/scene/Engine.h"

#include "engine/store/Store.h"

#include <algorithm>
#include <chrono>

namespace eng {

// One frame, in the order docs/engine.md gives.
void Engine::frame(float realDeltaSeconds)
{
    const float realDt = std::max(0.0f, realDeltaSeconds);
    for (auto& s : systems_) {
        s->beginFrame(*this);
    }
    switchSceneIfAsked();

    clock_.frameCount += 1;
    clock_.realtime += realDt;
    // Real time is counted in full, but game time is capped and then scaled. With a cap of 0.1 and
    // a time scale of 0.5, a stall of 0.4 s adds 0.4 to realtime and only 0.05 to time.
    clock_.unscaledDeltaTime = std::min(realDt, clock_.maximumDeltaTime);
    clock_.deltaTime = clock_.unscaledDeltaTime * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    using Ms = std::chrono::duration<double, std::milli>;
    const auto t0 = std::chrono::steady_clock::now();
    runStarts();
    const auto t1 = std::chrono::steady_clock::now();
    runPhysicsSteps();
    const auto t2 = std::chrono::steady_clock::now();
    runUpdates();
    resumeRoutines(false);
    runInvokes();
    runLateUpdates();
    for (auto& s : systems_) {
        s->lateFrame(*this);
    }
    const auto t3 = std::chrono::steady_clock::now();
    for (auto& s : systems_) {
        s->draw(*this);
    }
    const auto t4 = std::chrono::steady_clock::now();
    // Starts run before physics but count as update time, hence the two spans.
    timings_.update = Ms(t1 - t0).count() + Ms(t3 - t2).count();
    timings_.physics = Ms(t2 - t1).count();
    timings_.draw = Ms(t4 - t3).count();
    timings_.total = Ms(t4 - t0).count();
    resumeRoutines(true);
    sweepRoutines();
    // Destroyed objects are freed only after the passes, drawing and routines, since runPass works
    // with raw component pointers.
    scene_->flushDestroyed();
    for (auto& s : systems_) {
        s->endFrame(*this);
    }
    store_->commit();
}

void Engine::runStarts()
{
    // Components queued by a start() land in the emptied pendingStarts_ and get a later round in
    // this frame. The limit of 16 stops a chain of starts that keeps creating more; what is left
    // waits for the next frame.
    for (int round = 0; round < 16 && !pendingStarts_.empty(); ++round) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Handle<Component>& h : batch) {
            Component* c = h.get();
            // A component can be queued more than once, and started_ keeps start to a single call.
            // One that is switched off is dropped here; activating or enabling it queues it again.
            if (!c || c->started_ || !c->isActiveAndEnabled()) {
                continue;
            }
            c->started_ = true;
            guarded(*c, "start", [c] { c->start(); });
        }
    }
}

void Engine::runPhysicsSteps()
{
    physicsAccumulator_ += clock_.deltaTime;
    int steps = 0;
    const double step = clock_.fixedDeltaTime;
    // The small tolerance keeps rounding error from delaying a step that is due. It can leave the
    // accumulator just below zero, which physicsFraction clamps.
    while (physicsAccumulator_ + 1e-9 >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        runPass(FrameMoment::FixedUpdate, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
        for (auto& s : systems_) {
            s->physicsStep(*this, clock_.fixedDeltaTime);
        }
        clock_.inFixedStep = false;
    }
    // At the step limit the backlog is cut to at most one step, so a slow frame does not make the
    // following ones ever longer. The time cut is never simulated.
    if (steps == settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ = std::min(physicsAccumulator_, step);
    }
}

// How far the leftover time reaches into the next step: 0.01 left of a 0.02 step gives 0.5. A step
// length of 0 gives 0 instead of a division by zero.
float Engine::physicsFraction() const
{
    const double step = clock_.fixedDeltaTime;
    return step > 0.0 ? static_cast<float>(std::clamp(physicsAccumulator_ / step, 0.0, 1.0)) : 0.0f;
}

template <class F>
void Engine::runPass(FrameMoment moment, const char* name, F call)
{
    // This state is shared with markEnabled, joinPass and walkCopy, which callbacks can reach
    // during the pass. walkCopy may point walked_ at snapshot_ midway.
    walkedList_ = &scene_->running(moment);
    walked_ = &walkedList_->members();
    walkedList_->beginWalk();
    passMoment_ = moment;
    inPass_ = true;
    // Fetches components two strides ahead and their objects one stride ahead (the components'
    // lines are in by then); a destroyed one's memory stays until the end of the frame. What is
    // walked is read again only after a call, the one thing that can move it or add to it.
    constexpr std::ptrdiff_t kStride = 32;
    Component* const* first = walked_->data();
    Component* const* end = first + walked_->size();
    for (Component* const* at = first; at < end; ++at) {
        if (end - at > 2 * kStride) {
            const Component* ahead = at[2 * kStride];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->object_);
            const Object* next = at[kStride]->object_;
            __builtin_prefetch(&next->activeInHierarchy_);
            __builtin_prefetch(&next->localRotation_.w);
        } else if (end - at > kStride) {
            const Object* next = at[kStride]->object_;
            __builtin_prefetch(&next->activeInHierarchy_);
            __builtin_prefetch(&next->localRotation_.w);
        }
        Component* c = *at;
        // Checked at each component's turn, because an earlier callback may have disabled or
        // destroyed it while it stays in a snapshot.
        if (c->alive() && c->started_ && c->enabled_ && c->object_->activeInHierarchy()) {
            passIndex_ = static_cast<size_t>(at - first);
            guarded(*c, name, [c, &call] { call(*c); });
            // joinPass may have moved the walk to the snapshot or made that grow. It inserts only
            // after passIndex_, so the same index still names the current component.
            first = walked_->data();
            end = first + walked_->size();
            at = first + passIndex_;
        }
    }
    inPass_ = false;
    // Null here means walkCopy has already ended the walk on the scene's list.
    if (walkedList_) {
        walkedList_->endWalk();
        walkedList_ = nullptr;
    }
    walked_ = nullptr;
}

void Engine::runUpdates()
{
    runPass(FrameMoment::Update, "update", [](Component& c) { c.update(); });
}

void Engine::runLateUpdates()
{
    runPass(FrameMoment::LateUpdate, "lateUpdate", [](Component& c) { c.lateUpdate(); });
}

// Keeps enableCalled_ in step with membership of the running lists. A component enabled during a
// pass is also offered to that pass, if its type takes part in that moment and it belongs to the
// current scene.
void Engine::markEnabled(Component& c, bool enabled)
{
    c.enableCalled_ = enabled;
    Scene& scene = c.object().scene();
    for (size_t m = 0; m < kFrameMoments; ++m) {
        if (!c.type().frameMoments[m]) {
            continue;
        }
        if (enabled) {
            scene.running_[m].add(c);
        } else {
            scene.running_[m].remove(c);
        }
    }
    if (enabled && inPass_ && &scene == scene_.get() && c.type().frameMoments[static_cast<size_t>(passMoment_)]) {
        joinPass(c);
    }
}

void Engine::joinPass(Component& c)
{
    // One not started yet waits for its start next frame whatever its place.
    const uint64_t order = c.creationOrder();
    // Only a component created after the current one can still get its turn. With order 7 running,
    // order 12 joins this pass, while order 5 waits for the next.
    if (!c.started_ || passIndex_ >= walked_->size() || order <= (*walked_)[passIndex_]->creationOrder()) {
        return;
    }
    walkCopy();
    // Relies on the walked components being sorted by creation order. The copy may already contain
    // `c`, so it is inserted only when absent; otherwise it would be called twice.
    const auto it = std::lower_bound(snapshot_.begin() + static_cast<std::ptrdiff_t>(passIndex_) + 1, snapshot_.end(),
                                     order, [](const Component* a, uint64_t o) { return a->creationOrder() < o; });
    if (it == snapshot_.end() || *it != &c) {
        snapshot_.insert(it, &c);
    }
}

void Engine::walkCopy()
{
    // Copies at most once per pass: walkedList_ is null afterwards, and later joins go straight
    // into the snapshot.
    if (walkedList_) {
        snapshot_.assign(walked_->begin(), walked_->end());
        walkedList_->endWalk();
        walkedList_ = nullptr;
        walked_ = &snapshot_;
    }
}

// ---- lifecycle ----

void Engine::activateComponents(Object& object)
{
    // awake and onEnable may add or remove components, so the walk uses its own list of handles.
    // Each is checked again after a callback, which may have destroyed the component or
    // deactivated the object.
    std::vector<Handle<Component>> list;
    for (const auto& c : object.components_) {
        list.emplace_back(c.get());
    }
    for (const Handle<Component>& h : list) {
        Component* c = h.get();
        if (!c || !object.activeInHierarchy_) {
            continue;
        }
        // awake does not depend on enabled_, so a disabled component on an active object still
        // gets it.
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(*c, "awake", [c] { c->awake(); });
        }
        if (h.get() && c->enabled_ && object.activeInHierarchy_ && !c->enableCalled_) {
            // Marked before the callback, so a component that disables itself inside onEnable is
            // seen as enabled and gets its onDisable.
            markEnabled(*c, true);
            guarded(*c, "onEnable", [c] { c->onEnable(); });
        }
        if (h.get() && !c->started_) {
            pendingStarts_.push_back(h);
        }
    }
}

void Engine::deactivateComponents(Object& object)
{
    std::vector<Handle<Component>> list;
    for (const auto& c : object.components_) {
        list.emplace_back(c.get());
    }
    for (const Handle<Component>& h : list) {
        Component* c = h.get();
        // Only components that had onEnable get onDisable, which keeps the two paired.
        if (c && c->enableCalled_) {
            markEnabled(*c, false);
            guarded(*c, "onDisable", [c] { c->onDisable(); });
        }
    }
    stopObjectWork(object);
}

void Engine::objectActivityChanged(Object& object)
{
    // Changes in a scene that is not live make no calls; wake handles its active objects later.
    if (!object.scene().live()) {
        return;
    }
    if (object.activeInHierarchy()) {
        activateComponents(object);
    } else {
        deactivateComponents(object);
    }
}

void Engine::componentEnabledChanged(Component& c)
{
    if (!c.object().scene().live() || !c.object().activeInHierarchy()) {
        return;
    }
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(c, "awake", [&c] { c.awake(); });
        }
        // enabled_ is read again because awake may have switched the component off.
        if (!c.enableCalled_ && c.enabled_) {
            markEnabled(c, true);
            guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
        if (!c.started_) {
            pendingStarts_.emplace_back(&c);
        }
    } else if (c.enableCalled_) {
        markEnabled(c, false);
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::componentAdded(Component& c)
{
    if (c.object().scene().live() && c.object().activeInHierarchy()) {
        // Goes over the whole object again; the awoken_ and enableCalled_ flags keep the older
        // components from repeating awake or onEnable.
        activateComponents(c.object());
    }
}

// Routines and invokes are only marked, not erased, so the lists keep their shape if a callback
// leads here. The owner is compared by address and never dereferenced.
void Engine::forgetComponent(Component& component)
{
    for (auto& r : routines_) {
        if (r->ownerRaw == &component) {
            r->finished = true;
        }
    }
    for (auto& i : invokes_) {
        if (i->ownerRaw == &component) {
            i->cancelled = true;
        }
    }
}

void Engine::wake(Scene& scene)
{
    // Set before any callback, because activity changes and added components are ignored while the
    // scene is not live. Objects already activated by another's awake are protected by the
    // component flags.
    scene.live_ = true;
    std::vector<Handle<Object>> order;
    scene.visit([&](Object& o) {
        order.emplace_back(&o);
        return true;
    });
    for (const Handle<Object>& h : order) {
        if (Object* o = h.get(); o && o->activeInHierarchy()) {
            activateComponents(*o);
        }
    }
}

} // namespace eng
