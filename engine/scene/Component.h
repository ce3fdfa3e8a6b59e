#pragma once
#include "engine/core/Handle.h"
#include "engine/core/SlabMemory.h"
#include "engine/core/Value.h"
#include "engine/scene/FrameMoment.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace eng {

class Collider;
class Engine;
class Object;
class Routine;
struct Collision;
struct ComponentType;

// Base of every behaviour attached to a scene object. The engine calls the moments below; a
// component overrides the ones it uses. See docs/engine.md for the order within a frame.
class Component : public Tracked {
public:
    Component() = default;
    ~Component() override = default;

    // Components come from slabs by size, so those made one after another sit side by side in
    // memory, in the order the passes walk them.
    static void* operator new(std::size_t size) { return slabAllocate(size); }
    static void operator delete(void* block, std::size_t size) { slabFree(block, size); }
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* block, std::align_val_t alignment) { ::operator delete(block, alignment); }

    Object& object() const { return *object_; }
    // The object's transform is the object itself; this name reads like the game's rules.
    Object& transform() const { return *object_; }
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Rises with every component made in the process: the scene order of the moment lists.
    uint64_t creationOrder() const { return order_; }

    template <class T>
    T* getComponent() const;

    // Routines: the first pass runs at once; they end for good when the object is deactivated.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    // Delayed calls of this component's own operation by name, in scaled time.
    void invoke(const std::string& operation, float delay);
    void invokeRepeating(const std::string& operation, float firstDelay, float period);
    void cancelInvoke();

    // Moments.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // The per-frame moments are out of line: the passes call only types that override them, and an
    // inline empty body would have the compiler test for it before every call.
    virtual void update();
    virtual void lateUpdate();
    virtual void fixedUpdate();
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}

private:
    friend class Object;
    friend class Engine;
    friend class Scene;
    friend struct ComponentType;
    friend class Instantiator;

    // The flags and the object, what a frame's passes read, sit right after the handle's fields.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t order_ = 0;
};

} // namespace eng

#include "engine/scene/Object.h"

namespace eng {
inline Engine& Component::engine() const { return object_->engine(); }

template <class T>
T* Component::getComponent() const
{
    return object_->getComponent<T>();
}
} // namespace eng
