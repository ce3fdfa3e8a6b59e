#include "engine/core/SlabMemory.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_ASAN 1
#endif
#endif
#ifdef GAME_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace eng {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kLineBytes = 64;

// Blocks of one rounded size: the freed ones (linked through their first bytes) go out first,
// then the rest of the current slab.
struct SizeClass {
    void* freed = nullptr;
    char* next = nullptr;
    std::size_t left = 0;
};

struct SlabMemory {
    std::mutex mutex;
    std::array<SizeClass, kLargest / kGrain> classes{};
    std::vector<void*> slabs;  // kept for the process's life
};

// Never destroyed: objects and components of static engines may go after the statics.
SlabMemory& slabMemory()
{
    static SlabMemory* memory = new SlabMemory;
    return *memory;
}

// Free blocks are out of bounds for the address sanitizer, as freed heap memory is.
void markUnused([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size)
{
#ifdef GAME_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void markUsed([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size)
{
#ifdef GAME_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

std::size_t roundedSize(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

} // namespace

void* slabAllocate(std::size_t size)
{
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t rounded = roundedSize(size);
    SlabMemory& memory = slabMemory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    SizeClass& sizeClass = memory.classes[rounded / kGrain - 1];
    if (void* block = sizeClass.freed) {
        markUsed(block, rounded);
        sizeClass.freed = *static_cast<void**>(block);
        return block;
    }
    if (sizeClass.left < rounded) {
        memory.slabs.reserve(memory.slabs.size() + 1);
        sizeClass.next = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t{kLineBytes}));
        memory.slabs.push_back(sizeClass.next);
        sizeClass.left = kSlabBytes;
        markUnused(sizeClass.next, kSlabBytes);
    }
    void* block = sizeClass.next;
    sizeClass.next += rounded;
    sizeClass.left -= rounded;
    markUsed(block, rounded);
    return block;
}

void slabFree(void* block, std::size_t size)
{
    if (!block) {
        return;
    }
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t rounded = roundedSize(size);
    SlabMemory& memory = slabMemory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    SizeClass& sizeClass = memory.classes[rounded / kGrain - 1];
    *static_cast<void**>(block) = sizeClass.freed;
    sizeClass.freed = block;
    markUnused(block, rounded);
}

} // namespace eng
