#pragma once
#include <cstddef>

namespace eng {

// The moments the engine calls on every running component each frame or physics step; each has
// a list of the components whose type overrides it.
enum class FrameMoment { FixedUpdate, Update, LateUpdate };
constexpr size_t kFrameMoments = 3;

} // namespace eng
