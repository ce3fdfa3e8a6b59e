#pragma once
#include <climits>

namespace game {

// a + b kept within the int range instead of overflowing.
inline int saturatingAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

// a × b kept within the int range instead of overflowing.
inline int saturatingMultiply(int a, int b)
{
    const long long product = static_cast<long long>(a) * static_cast<long long>(b);
    return product > INT_MAX ? INT_MAX : (product < INT_MIN ? INT_MIN : static_cast<int>(product));
}

} // namespace game
