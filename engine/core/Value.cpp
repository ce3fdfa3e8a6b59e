/*
 * Reads numbers out of a Value and turns values into text, going by the alternative it holds; a
 * failed read returns false and leaves out untouched.
 */
#include "engine/core/Value.h"

#include "engine/scene/Object.h"

#include <cmath>
#include <cstdio>

namespace eng {

bool valueToDouble(const Value& v, double& out)
{
    if (const int* i = std::get_if<int>(&v)) {
        out = *i;
        return true;
    }
    if (const double* d = std::get_if<double>(&v)) {
        out = *d;
        return true;
    }
    return false;
}

bool valueToInt(const Value& v, int& out)
{
    if (const int* i = std::get_if<int>(&v)) {
        out = *i;
        return true;
    }
    // A decimal passes only when it is whole: 3.0 gives 3, while 2.5 is refused.
    if (const double* d = std::get_if<double>(&v)) {
        if (std::floor(*d) == *d) {
            out = static_cast<int>(*d);
            return true;
        }
    }
    return false;
}

static std::string formatDouble(double d)
{
    char buf[64];
    // Nine significant digits are enough to bring back a float exactly, and 0.5 still prints as
    // 0.5.
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

std::string valueToString(const Value& v)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(double d) const { return formatDouble(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Vec3& p) const { return toString(p); }
        std::string operator()(const Quat& q) const
        {
            // w goes last in the text, though Quat's constructor takes it first.
            return formatDouble(q.x) + "," + formatDouble(q.y) + "," + formatDouble(q.z) + "," + formatDouble(q.w);
        }
        // A handle that tests false gives the same text as monostate.
        std::string operator()(const Handle<Object>& h) const { return h ? h->path() : "none"; }
    };
    return std::visit(Visitor{}, v);
}

} // namespace eng
