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
    timings_.update = Ms(t1 - t0).count() + Ms(t3 - t2).count();
    timings_.physics = Ms(t2 - t1).count();
    timings_.draw = Ms(t4 - t3).count();
    timings_.total = Ms(t4 - t0).count();
    resumeRoutines(true);
    sweepRoutines();
    scene_->flushDestroyed();
    for (auto& s : systems_) {
        s->endFrame(*this);
    }
    store_->commit();
}

void Engine::runStarts()
{
    for (int round = 0; round < 16 && !pendingStarts_.empty(); ++round) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Handle<Component>& h : batch) {
            Component* c = h.get();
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
    while (physicsAccumulator_ + 1e-9 >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        for (Component* c : takeSnapshot()) {
            if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
                guarded(*c, "fixedUpdate", [c] { c->fixedUpdate(); });
            }
        }
        for (auto& s : systems_) {
            s->physicsStep(*this, clock_.fixedDeltaTime);
        }
        clock_.inFixedStep = false;
    }
    if (steps == settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ = std::min(physicsAccumulator_, step);
    }
}

const std::vector<Component*>& Engine::takeSnapshot()
{
    snapshot_.assign(scene_->components().begin(), scene_->components().end());
    return snapshot_;
}

void Engine::runUpdates()
{
    for (Component* c : takeSnapshot()) {
        if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
            guarded(*c, "update", [c] { c->update(); });
        }
    }
}

void Engine::runLateUpdates()
{
    for (Component* c : takeSnapshot()) {
        if (c->alive() && c->started_ && c->isActiveAndEnabled()) {
            guarded(*c, "lateUpdate", [c] { c->lateUpdate(); });
        }
    }
}

// ---- lifecycle ----

void Engine::activateComponents(Object& object)
{
    std::vector<Handle<Component>> list;
    for (const auto& c : object.components_) {
        list.emplace_back(c.get());
    }
    for (const Handle<Component>& h : list) {
        Component* c = h.get();
        if (!c || !object.activeInHierarchy_) {
            continue;
        }
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(*c, "awake", [c] { c->awake(); });
        }
        if (h.get() && c->enabled_ && object.activeInHierarchy_ && !c->enableCalled_) {
            c->enableCalled_ = true;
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
        if (c && c->enableCalled_) {
            c->enableCalled_ = false;
            guarded(*c, "onDisable", [c] { c->onDisable(); });
        }
    }
    stopObjectWork(object);
}

void Engine::objectActivityChanged(Object& object)
{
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
        if (!c.enableCalled_ && c.enabled_) {
            c.enableCalled_ = true;
            guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
        if (!c.started_) {
            pendingStarts_.emplace_back(&c);
        }
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::componentAdded(Component& c)
{
    if (c.object().scene().live() && c.object().activeInHierarchy()) {
        activateComponents(c.object());
    }
}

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
