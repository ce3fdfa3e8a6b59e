#pragma once
#include "engine/scene/ComponentList.h"
#include "engine/scene/FrameMoment.h"
#include "engine/scene/Object.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Engine;

// The loaded scene: owns every object in it, in the order they were made.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // A live scene runs moments; a scene being built for an asynchronous load does not yet.
    bool live() const { return live_; }

    // A new empty object, active, at the origin, under `parent` or at the roots.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Marks the object and its subtree destroyed now; the memory goes at the end of the frame.
    void destroy(Object& object);
    void flushDestroyed();

    const std::vector<Object*>& roots() const { return roots_; }
    // Objects depth first, children in order (scene order); `fn` returns false to stop.
    void visit(const std::function<bool(Object&)>& fn) const;
    Object* findByPath(const std::string& path) const;
    // The first active object with this name / tag, in scene order.
    Object* find(const std::string& name) const;
    Object* findWithTag(const std::string& tag) const;
    // The first component of type T on an active object, in the order components were made; kept
    // while Object::structureVersion() stays the same.
    template <class T>
    T* findFirst() const;
    // Components in the order they were made; destroyed ones stay until the end of the frame.
    const std::vector<Component*>& components() const { return components_; }
    // The enabled components on active objects whose type overrides the moment, in scene order.
    const ComponentList& running(FrameMoment moment) const { return running_[static_cast<size_t>(moment)]; }

private:
    friend class Engine;
    friend class Object;

    void addRoot(Object* o) { roots_.push_back(o); }
    void removeRoot(Object* o);
    void registerComponent(Component* c);

    // The last answer of findFirst for one type.
    struct FirstFound {
        uint64_t version = 0; // Object::structureVersion() when `found` was sought; 0 for never
        void* found = nullptr;
    };
    static size_t nextFirstSlot();
    template <class T>
    static size_t firstSlot()
    {
        static const size_t slot = nextFirstSlot();
        return slot;
    }
    FirstFound& firstFound(size_t slot) const;
    template <class T>
    T* seekFirst() const;

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Object*> roots_;
    std::vector<Component*> components_;
    std::array<ComponentList, kFrameMoments> running_;
    bool hasDestroyed_ = false;
    mutable std::vector<FirstFound> firstFound_; // by firstSlot<T>()
};

template <class T>
T* Scene::findFirst() const
{
    FirstFound& last = firstFound(firstSlot<T>());
    const uint64_t version = Object::structureVersion();
    if (last.version != version) {
        last.found = seekFirst<T>();
        last.version = version;
    }
    return static_cast<T*>(last.found);
}

template <class T>
T* Scene::seekFirst() const
{
    for (Component* c : components_) {
        if (!c->alive() || !c->object().activeInHierarchy()) {
            continue;
        }
        if constexpr (std::is_final_v<T>) {
            // A final type is told by its exact type, which is cheaper than a cast.
            if (typeid(*c) == typeid(T)) {
                return static_cast<T*>(c);
            }
        } else if (T* t = dynamic_cast<T*>(c)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace eng
