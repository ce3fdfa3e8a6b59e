/*
 * Builds the key and name pairs from keyName in enum order, once, on the first call; later calls
 * return the same list.
 */
#include "engine/input/KeyField.h"

namespace eng {

const std::vector<std::pair<Key, const char*>>& EnumNames<Key>::list()
{
    static const std::vector<std::pair<Key, const char*>> names = [] {
        std::vector<std::pair<Key, const char*>> out;
        for (int i = 0; i < kKeyCount; ++i) {
            out.emplace_back(static_cast<Key>(i), keyName(static_cast<Key>(i)));
        }
        return out;
    }();
    return names;
}

} // namespace eng
