#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Component;

// A set of components kept in the order they were made. Adding one made last is an append, adding
// one made earlier a sorted insert; a removal leaves a gap that later adds refill and that goes
// once gaps outnumber members. Walk a copy (`copyTo`) when the walk may change the set, or walk
// `members()` between `beginWalk` and `endWalk`, which keep that array as it was at the walk's start.
// Both come from a gapless array of the members, rebuilt only after a change that was not an append.
class ComponentList {
public:
    void add(Component& component);
    void remove(Component& component);
    bool contains(const Component& component) const;
    size_t size() const { return members_; }
    // Appends the members to `out`, in order.
    void copyTo(std::vector<Component*>& out) const;
    // The members in order; changes made while a walk is open show only after `endWalk`.
    const std::vector<Component*>& members() const;
    void beginWalk() const { walking_ = true; }
    void endWalk() const { walking_ = false; }

private:
    struct Entry {
        uint64_t order;
        Component* component;  // null: a gap left by a removal
    };

    std::vector<Entry>::iterator find(uint64_t order);
    std::vector<Entry>::const_iterator find(uint64_t order) const;

    std::vector<Entry> entries_;
    size_t members_ = 0;
    mutable std::vector<Component*> dense_;
    mutable bool denseStale_ = false;
    mutable bool walking_ = false;
};

} // namespace eng
