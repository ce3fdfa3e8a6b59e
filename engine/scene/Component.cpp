/*
 * Passes a component's requests for enabling, routines and delayed calls on to the engine, naming
 * the component itself as their owner, and gives the per-frame moments their empty bodies.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

namespace eng {

const std::string& Component::typeName() const { return type_->name; }

void Component::update() {}
void Component::lateUpdate() {}
void Component::fixedUpdate() {}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && alive(); }

void Component::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    // The flag changes before the engine is told, so isActiveAndEnabled already gives the new
    // answer inside componentEnabledChanged.
    enabled_ = enabled;
    engine().componentEnabledChanged(*this);
}

void Component::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }
// The negative period sets a single call apart from invokeRepeating.
void Component::invoke(const std::string& operation, float delay) { engine().invoke(*this, operation, delay, -1.0f); }
void Component::invokeRepeating(const std::string& operation, float firstDelay, float period)
{
    engine().invoke(*this, operation, firstDelay, period);
}
void Component::cancelInvoke() { engine().cancelInvokes(*this); }

} // namespace eng
