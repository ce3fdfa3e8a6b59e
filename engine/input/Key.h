#pragma once
#include <optional>
#include <string>

namespace eng {

// Keyboard keys the game reads.
enum class Key {
    Escape,
    Return,
    Space,
    F,
    W,
    A,
    S,
    D,
    R,
    G,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    PageUp,
    PageDown,
    Tab,
    LeftControl,
    RightControl,
    LeftShift,
    F3,
};

inline constexpr int kKeyCount = static_cast<int>(Key::F3) + 1;

// The key's name as written in text ("Escape", "LeftArrow", ...): the enumerator's name.
const char* keyName(Key key);
std::optional<Key> keyFromName(const std::string& name);

} // namespace eng
