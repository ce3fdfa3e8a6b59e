#pragma once
#include "engine/input/Key.h"
#include "engine/ui/EnumField.h"

namespace eng {

// Key fields read and write the key's name in scenes ("PageUp", "Return").
template <>
struct EnumNames<Key> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Key, const char*>>& list();
};

} // namespace eng
