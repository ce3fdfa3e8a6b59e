#pragma once
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <string>
#include <variant>

namespace eng {

class Object;

// A dynamically typed value: field contents, operation arguments, scenario queries.
// monostate is an empty reference ("none").
using Value = std::variant<std::monostate, bool, int, double, std::string, Vec3, Quat, Handle<Object>>;

// The pointer's screen position (pixels, y down from the top) with an interface event.
struct PointerEventData {
    enum class Kind { PointerDown, Drag, EndDrag, PointerUp, PointerClick };
    Kind kind = Kind::PointerDown;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
};

// Value readers that accept ints and decimals alike; they return false on a type mismatch.
bool valueToDouble(const Value& v, double& out);
bool valueToInt(const Value& v, int& out);
std::string valueToString(const Value& v);

} // namespace eng
