#pragma once
#include <cstddef>
#include <cstdint>

namespace eng {

// Where a chain of hashBytes calls starts.
constexpr uint64_t kHashSeed = 1469598103934665603ull;

// `seed` with the bytes folded in (FNV-1a): equal bytes give equal keys.
inline uint64_t hashBytes(uint64_t seed, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        seed = (seed ^ bytes[i]) * 1099511628211ull;
    }
    return seed;
}

} // namespace eng
