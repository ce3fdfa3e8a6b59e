/*
 * Gives each Tracked a slot to be looked up by and takes the slot back when its handles must go
 * empty. Adding and removing share the table and a list of free indices, both built on first use.
 */
#include "engine/core/Handle.h"

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::slots()
{
    static std::vector<Slot> table(1); // slot 0 is never handed out
    return table;
}

std::vector<uint32_t>& HandleTable::freeList()
{
    static std::vector<uint32_t> list;
    return list;
}

HandleTable::Id HandleTable::add(Tracked* target)
{
    auto& table = slots();
    auto& free = freeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(table.size());
        table.emplace_back();
        // Growth can move the storage, so the inlined get needs the new pointer and count.
        first_ = table.data();
        count_ = static_cast<uint32_t>(table.size());
    }
    table[index].target = target;
    return Id{index, table[index].generation};
}

void HandleTable::remove(Id id)
{
    auto& table = slots();
    // The destructor after invalidateHandles stops here, because the first removal raised the
    // generation.
    if (id.index == 0 || id.index >= table.size() || table[id.index].generation != id.generation) {
        return;
    }
    Slot& slot = table[id.index];
    slot.target = nullptr;
    if (++slot.generation == 0) {
        slot.generation = 1;
    }
    freeList().push_back(id.index);
}

} // namespace eng
