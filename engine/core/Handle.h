#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Tracked;

// Process-wide table of live engine objects. Slots are reused; the generation tells a reused slot
// from the one a handle was made for, so a handle to something destroyed reads as empty.
class HandleTable {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0;
        bool operator==(const Id&) const = default;
    };

    static Id add(Tracked* target);
    static void remove(Id id);
    // Empty for a slot handed out again, for index 0 and for generation 0 (slots never have it).
    static Tracked* get(Id id)
    {
        if (id.index < count_ && first_[id.index].generation == id.generation) {
            return first_[id.index].target;
        }
        return nullptr;
    }

private:
    struct Slot {
        Tracked* target = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();

    // The table's storage as of its last growth, for the inlined look-up.
    static inline const Slot* first_ = nullptr;
    static inline uint32_t count_ = 0;
};

// Base of everything a Handle can point at: scene objects and components.
class Tracked {
public:
    Tracked() : id_(HandleTable::add(this)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { HandleTable::remove(id_); }

    HandleTable::Id handleId() const { return id_; }
    // Handles read as empty from now on, though the memory lives until the deferred delete.
    void invalidateHandles()
    {
        alive_ = false;
        HandleTable::remove(id_);
    }
    // Whether handles still reach it: the table's answer, kept here for the passes' checks.
    bool alive() const { return alive_; }

private:
    HandleTable::Id id_;
    bool alive_ = true;
};

// Generation-checked handle to an Object or a Component (or a subclass of Component).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { reset(target); }

    void reset(T* target) { id_ = target ? static_cast<const Tracked*>(target)->handleId() : HandleTable::Id{}; }

    T* get() const { return static_cast<T*>(HandleTable::get(id_)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }

private:
    HandleTable::Id id_{};
};

} // namespace eng
