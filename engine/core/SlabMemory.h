#pragma once
#include <cstddef>

namespace eng {

// Blocks up to 1 KiB from 64 KiB slabs aligned to cache lines, one set of slabs per size rounded to
// 16 bytes: blocks asked for one after another sit side by side. A freed block goes to the next
// request of its size; the slabs stay for the process's life. Larger blocks come from the heap.
void* slabAllocate(std::size_t size);
// Gives back a block of slabAllocate(size), with the same size.
void slabFree(void* block, std::size_t size);

} // namespace eng
