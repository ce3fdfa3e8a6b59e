/*
 * Runs two lists of callbacks set in the scene, one on enabling and one on disabling, in list
 * order.
 */
#include "game/behaviours/InvokeEvents.h"

#include "engine/core/Engine.h"

namespace game {

void InvokeEvents::reflect(eng::TypeBuilder<InvokeEvents>& t)
{
    // The scene names are also the method names here, hence the members' suffix "Calls".
    t.field("onEnable", &InvokeEvents::onEnableCalls).field("onDisable", &InvokeEvents::onDisableCalls);
}

void InvokeEvents::onEnable()
{
    for (const eng::PersistentCall& call : onEnableCalls) {
        call.invoke(engine(), "InvokeEvents on " + object().path());
    }
}

void InvokeEvents::onDisable()
{
    for (const eng::PersistentCall& call : onDisableCalls) {
        call.invoke(engine(), "InvokeEvents on " + object().path());
    }
}

} // namespace game
