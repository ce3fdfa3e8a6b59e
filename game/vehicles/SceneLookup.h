#pragma once
#include "engine/core/Engine.h"
#include "engine/scene/Ref.h"

#include <string>

namespace game {

// The first active component of a type in the scene; a missing reference naming `what` if none.
template <class T>
T& firstInScene(eng::Engine& engine, const char* what)
{
    T* found = engine.findFirst<T>();
    if (!found) {
        throw eng::MissingReference(what);
    }
    return *found;
}

// The first active and enabled component of a type in the scene; a missing reference naming
// `what` if none.
template <class T>
T& firstEnabledInScene(eng::Engine& engine, const char* what)
{
    for (eng::Component* c : engine.scene().components()) {
        if (c->alive() && c->isActiveAndEnabled()) {
            if (T* found = dynamic_cast<T*>(c)) {
                return *found;
            }
        }
    }
    throw eng::MissingReference(what);
}

// The component of a type on the object with this name; a missing reference naming it if none.
template <class T>
T& onNamedObject(eng::Engine& engine, const std::string& name)
{
    eng::Object* o = engine.find(name);
    T* found = o ? o->getComponent<T>() : nullptr;
    if (!found) {
        throw eng::MissingReference("\"" + name + "\"");
    }
    return *found;
}

} // namespace game
