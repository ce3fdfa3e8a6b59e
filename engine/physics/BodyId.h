#pragma once
#include <cstdint>

namespace eng {

// Generation-checked handle to a body of a PhysicsWorld; a handle to a removed body reads as dead.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

} // namespace eng
