#pragma once
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SlabMemory.h"
#include "engine/core/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;
class Engine;
class Scene;
struct ComponentType;

// The last turn any object of a thread was asked for, and its quaternion (quatFromEuler's):
// spinners ask the same every frame.
struct LastTurn {
    Vec3 degrees{0.0f};
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

// A scene object: name, tag, layer, active flag, place in the tree, transform and components.
// Owned by its Scene; reach it through a Handle or Ref when it may be destroyed. Aligned to a cache
// line, so that the fields a pass reads (flags, versions, engine, local rotation) share one line.
class alignas(64) Object : public Tracked {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;

    // Objects come from slabs, side by side in the order they are made.
    static void* operator new(std::size_t size) { return slabAllocate(size); }
    static void operator delete(void* block, std::size_t size) { slabFree(block, size); }

    Scene& scene() const { return *scene_; }
    // The engine that runs the object's scene.
    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag)
    {
        tag_ = std::move(tag);
        structureChanged();
    }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    // "/Root/Child/Name" from the scene's roots.
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    // Changes whenever any object of this thread is made or deleted, moves in a tree or among its
    // siblings, changes its activity or tag, or gains a component, and whenever a collider joins or
    // leaves the physics or a camera is enabled or disabled: what is worked out from trees and
    // components stays true while it stays the same.
    static uint64_t structureVersion() { return structureVersion_; }
    static void structureChanged() { ++structureVersion_; }

    Object* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    Object* findChild(const std::string& name) const;
    // Moves the object under `parent` (nullptr: to the scene's roots), keeping its world pose if asked.
    void setParent(Object* parent, bool keepWorldPose = true);
    // Moves the object to the front of its siblings (drawn first, under the later ones).
    void setAsFirstSibling();

    // Transform.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p)
    {
        localPosition_ = p;
        fieldsChanged();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q)
    {
        localRotation_ = glm::normalize(q);
        fieldsChanged();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s)
    {
        localScale_ = s;
        fieldsChanged();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& e)
    {
        localRotation_ = quatFromEuler(e);
        fieldsChanged();
    }
    // Changes whenever the local position, rotation or scale may have changed.
    uint32_t fieldsVersion() const { return fieldsVersion_; }
    // Changes whenever the kept world values are voided: a local field of the object or of an
    // ancestor written, or a move in a tree. Reading it makes the object current, so that the next
    // such change counts: while it reads the same, the world pose and scale are the same.
    uint32_t worldVersion() const
    {
        if (world_ & kWorldStale) {
            freshen();
        }
        return worldVersion_;
    }

    // World values are kept until a local field of the object or of an ancestor changes, or the
    // object moves in a tree.
    Vec3 position() const
    {
        if (!parent_) {
            return localPosition_;
        }
        return worldHolds(kHasPosition) ? worldPosition_ : workOutPosition();
    }
    void setPosition(const Vec3& p);
    Quat rotation() const
    {
        if (!parent_) {
            return localRotation_;
        }
        return worldHolds(kHasRotation) ? worldRotation_ : workOutRotation();
    }
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 lossyScale() const
    {
        if (!parent_) {
            return localScale_;
        }
        return worldHolds(kHasScale) ? worldScale_ : workOutScale();
    }
    Mat4 localToWorld() const;

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return inverseRotation() * d; }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    // Rotates by Euler angles (degrees) about this object's own axes or the world's.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self)
    {
        // A spinner's turn: the last one any object asked, about its own axes, worked out in place.
        if (space == Space::Self && isLastTurn(eulerDegrees)) {
            localRotation_ = toQuat(normalizeRotation(multiplyRotations(toFloat4(localRotation_), toFloat4(lastTurn_.turn))));
            fieldsChanged();
            return;
        }
        turn(eulerDegrees, space);
    }
    // Rotates about the line through `point` along `axisDirection` by `degrees`.
    void rotateAround(const Vec3& point, const Vec3& axisDirection, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = axis::up);

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(const ComponentType& type);
    template <class T>
    T& addComponent();
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    Component* getComponent(const std::string& typeName) const;

    // Calls the operation `name` on every component of this object that has one.
    void sendMessage(const std::string& name, const Value& argument = {});

private:
    friend class Scene;
    friend class Engine;
    friend class Instantiator;

    void propagateActive(bool parentActive);

    // Which kept world values hold. A stale object's kept values are all void, and so are its
    // descendants': a stale object has only stale descendants.
    enum WorldFlags : uint8_t {
        kWorldStale = 1,
        kHasPosition = 2,
        kHasRotation = 4,
        kHasScale = 8,
        kHasInverseRotation = 16,
    };
    bool worldHolds(uint8_t value) const { return (world_ & (kWorldStale | value)) == value && !destroyed_; }
    // Counts a change of the local fields and voids the kept world values below.
    void fieldsChanged()
    {
        ++fieldsVersion_;
        if (!(world_ & kWorldStale)) {
            voidWorld();
        }
    }
    void voidWorld();
    // Makes the object and its ancestors current before a world value is kept.
    void freshen() const;
    Vec3 workOutPosition() const;
    Quat workOutRotation() const;
    Vec3 workOutScale() const;
    // glm::inverse(rotation()).
    Quat inverseRotation() const;
    Component* attach(std::unique_ptr<Component> component, const ComponentType& type);
    // rotate() of a turn other than the last one asked, or about the world's axes.
    void turn(const Vec3& eulerDegrees, Space space);
    static inline thread_local LastTurn lastTurn_;
    // Angle by angle, so that angles just written are not read back as a wider word.
    static bool isLastTurn(const Vec3& degrees)
    {
        const Vec3& last = lastTurn_.degrees;
        return floatBits(degrees.x) == floatBits(last.x) && floatBits(degrees.y) == floatBits(last.y) &&
               floatBits(degrees.z) == floatBits(last.z);
    }

    // What a frame's passes and turns read comes first, right after the handle's fields.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    mutable uint8_t world_ = kWorldStale;
    int layer_ = 0;
    uint32_t fieldsVersion_ = 0;
    uint32_t worldVersion_ = 0;
    Engine* engine_;
    Quat localRotation_ = identityQuat();
    Object* parent_ = nullptr;
    Vec3 localPosition_{0.0f};
    Vec3 localScale_{1.0f};
    mutable Quat worldRotation_ = identityQuat();
    mutable Quat worldInverseRotation_ = identityQuat();
    mutable Vec3 worldPosition_{0.0f};
    mutable Vec3 worldScale_{1.0f};
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    static inline thread_local uint64_t structureVersion_ = 1;
};

} // namespace eng

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

template <class T>
T& Object::addComponent()
{
    return static_cast<T&>(*addComponent(TypeRegistry::get().require<T>()));
}

template <class T>
T* Object::getComponent() const
{
    for (const auto& c : components_) {
        if (T* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const
{
    std::vector<T*> found;
    for (const auto& c : components_) {
        if (T* t = dynamic_cast<T*>(c.get())) {
            found.push_back(t);
        }
    }
    return found;
}

template <class T>
T* Object::getComponentInParent() const
{
    for (const Object* o = this; o; o = o->parent_) {
        if (T* t = o->getComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* t = getComponent<T>()) {
        return t;
    }
    for (const Object* c : children_) {
        if (T* t = c->getComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace eng

namespace eng {
template <class T>
T* referenceTarget(Object* object)
{
    if constexpr (std::is_same_v<T, Object>) {
        return object;
    } else {
        return object->getComponent<T>();
    }
}
} // namespace eng
