#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

#include <array>
#include <mutex>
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

// Blocks of one rounded size: the freed ones (linked through their first bytes) go out first,
// then the rest of the current slab.
struct SizeClass {
    void* freed = nullptr;
    char* next = nullptr;
    std::size_t left = 0;
};

struct ComponentMemory {
    std::mutex mutex;
    std::array<SizeClass, kLargest / kGrain> classes{};
    std::vector<void*> slabs;  // kept for the process's life
};

// Never destroyed: components of static engines may go after the statics.
ComponentMemory& componentMemory()
{
    static ComponentMemory* memory = new ComponentMemory;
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

void* Component::operator new(std::size_t size)
{
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t rounded = roundedSize(size);
    ComponentMemory& memory = componentMemory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    SizeClass& sizeClass = memory.classes[rounded / kGrain - 1];
    if (void* block = sizeClass.freed) {
        markUsed(block, rounded);
        sizeClass.freed = *static_cast<void**>(block);
        return block;
    }
    if (sizeClass.left < rounded) {
        memory.slabs.reserve(memory.slabs.size() + 1);
        sizeClass.next = static_cast<char*>(::operator new(kSlabBytes));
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

void Component::operator delete(void* block, std::size_t size)
{
    if (!block) {
        return;
    }
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t rounded = roundedSize(size);
    ComponentMemory& memory = componentMemory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    SizeClass& sizeClass = memory.classes[rounded / kGrain - 1];
    *static_cast<void**>(block) = sizeClass.freed;
    sizeClass.freed = block;
    markUnused(block, rounded);
}

const std::string& Component::typeName() const { return type_->name; }

Engine& Component::engine() const { return object_->scene().engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && alive(); }

void Component::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    engine().componentEnabledChanged(*this);
}

void Component::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }
void Component::invoke(const std::string& operation, float delay) { engine().invoke(*this, operation, delay, -1.0f); }
void Component::invokeRepeating(const std::string& operation, float firstDelay, float period)
{
    engine().invoke(*this, operation, firstDelay, period);
}
void Component::cancelInvoke() { engine().cancelInvokes(*this); }

} // namespace eng
