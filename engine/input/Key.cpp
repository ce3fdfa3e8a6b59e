/*
 * Maps keys to names and back through one table indexed by the enumerator's value.
 */
#include "engine/input/Key.h"

#include <array>

namespace eng {

namespace {
// The order must follow Key's; too few names would leave null pointers at the end.
constexpr std::array<const char*, kKeyCount> kNames = {
    "Escape",    "Return",     "Space",   "F",        "W",      "A",   "S",           "D",
    "R",         "G",          "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "PageUp", "PageDown",
    "Tab",       "LeftControl", "RightControl", "LeftShift", "F3",
};
} // namespace

const char* keyName(Key key) { return kNames[static_cast<size_t>(key)]; }

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<Key> keyFromName(const std::string& name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

} // namespace eng
