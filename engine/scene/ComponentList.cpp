/*
 * Keeps components sorted by creation order in entries_, where a binary search finds them, and
 * derives from it the gapless array dense_ that walks read. Changes go to entries_ and mark dense_
 * stale, except an append outside a walk, which can extend both. members() rebuilds a stale array
 * once no walk is open.
 */
#include "engine/scene/ComponentList.h"

#include "engine/scene/Component.h"

#include <algorithm>

namespace eng {

std::vector<ComponentList::Entry>::iterator ComponentList::find(uint64_t order)
{
    return std::lower_bound(entries_.begin(), entries_.end(), order,
                            [](const Entry& e, uint64_t o) { return e.order < o; });
}

std::vector<ComponentList::Entry>::const_iterator ComponentList::find(uint64_t order) const
{
    return std::lower_bound(entries_.begin(), entries_.end(), order,
                            [](const Entry& e, uint64_t o) { return e.order < o; });
}

void ComponentList::add(Component& component)
{
    const uint64_t order = component.creationOrder();
    if (entries_.empty() || entries_.back().order < order) {
        entries_.push_back({order, &component});
        ++members_;
        // During a walk even an append leaves dense_ alone, since push_back could reallocate the
        // array being walked.
        if (walking_) {
            denseStale_ = true;
        } else if (!denseStale_) {
            dense_.push_back(&component);
        }
        return;
    }
    const auto it = find(order);
    if (it != entries_.end() && it->order == order) {
        // A gap keeps its order number, so a component added again gets its old slot back; a
        // present member changes nothing.
        if (!it->component) {
            it->component = &component;
            ++members_;
            denseStale_ = true;
        }
        return;
    }
    entries_.insert(it, {order, &component});
    ++members_;
    denseStale_ = true;
}

void ComponentList::remove(Component& component)
{
    const auto it = find(component.creationOrder());
    if (it == entries_.end() || it->component != &component) {
        return;
    }
    it->component = nullptr;
    --members_;
    denseStale_ = true;
    // With 10 entries the gaps stay at 5 members and go at 4.
    if (members_ * 2 < entries_.size()) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.component; }),
                       entries_.end());
    }
}

bool ComponentList::contains(const Component& component) const
{
    const auto it = find(component.creationOrder());
    return it != entries_.end() && it->component == &component;
}

void ComponentList::copyTo(std::vector<Component*>& out) const
{
    const std::vector<Component*>& all = members();
    out.insert(out.end(), all.begin(), all.end());
}

const std::vector<Component*>& ComponentList::members() const
{
    // While a walk is open the array is returned stale, so it may still hold components removed
    // since the walk began.
    if (denseStale_ && !walking_) {
        dense_.clear();
        for (const Entry& e : entries_) {
            if (e.component) {
                dense_.push_back(e.component);
            }
        }
        denseStale_ = false;
    }
    return dense_;
}

} // namespace eng
