/*
 * Turns JSON into field values, checking shape and range before anything is stored. The jsonFloat,
 * jsonInt and jsonQuaternion helpers report by return value, while the load functions built on
 * them report a problem through the LoadContext. Vectors are gathered in local arrays first, so a
 * bad entry leaves the field as it was. A template is the exception: its field takes whatever the
 * context returns.
 */
#include "engine/scene/FieldTraits.h"

#include "engine/scene/Component.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

bool jsonFloat(const nlohmann::json& j, float& out)
{
    if (!j.is_number()) {
        return false;
    }
    const double d = j.get<double>();
    // Compares as a double, before narrowing, because converting an out-of-range double to float
    // is undefined: 1e39 is refused here. The negated test also refuses NaN, for which every
    // comparison is false.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool jsonInt(const nlohmann::json& j, int& out)
{
    // Unsigned values go first because the library also counts them as integers. Read as int64,
    // 18446744073709551615 would turn into -1 and pass the range test below.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
    } else if (!j.is_number_integer() || j.get<std::int64_t>() < std::numeric_limits<int>::min()
               || j.get<std::int64_t>() > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(j.get<std::int64_t>());
    return true;
}

// Reads `count` floats of an array into `out`; false unless every entry fits.
static bool floats(const nlohmann::json& j, size_t count, float* out)
{
    // The size is checked before anything is written, but a bad entry further on leaves the
    // earlier ones in `out`.
    if (!j.is_array() || j.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!jsonFloat(j[i], out[i])) {
            return false;
        }
    }
    return true;
}

bool jsonQuaternion(const nlohmann::json& j, Quat& out)
{
    float q[4];
    if (!floats(j, 4, q)) {
        return false;
    }
    // The file puts w last and the Quat constructor takes it first. [0, 0, 0, 2] has length 2 and
    // becomes w = 1, the identity.
    const Quat raw(q[3], q[0], q[1], q[2]);
    const float length = glm::length(raw);
    // Refuses lengths too small to divide by, and finite entries so large that their squares
    // overflow to infinity.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        return false;
    }
    out = raw / length;
    return true;
}

Object* objectOf(Object* object) { return object; }
Object* objectOf(Component* component) { return &component->object(); }

void FieldTraits<int>::load(int& out, const nlohmann::json& j, LoadContext& ctx)
{
    // Separates a wrong type from a wrong range, so that each gets its own message; 3.0 is stored
    // as a floating-point number and is refused here.
    if (!j.is_number_integer()) {
        ctx.fail("expected a whole number");
        return;
    }
    if (!jsonInt(j, out)) {
        ctx.fail("expected a whole number from -2147483648 to 2147483647");
    }
}

void FieldTraits<float>::load(float& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!jsonFloat(j, out)) {
        ctx.fail(j.is_number() ? "the number is too large for a float" : "expected a number");
    }
}

void FieldTraits<bool>::load(bool& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_boolean()) {
        ctx.fail("expected true or false");
        return;
    }
    out = j.get<bool>();
}

void FieldTraits<std::string>::load(std::string& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_string()) {
        ctx.fail("expected text");
        return;
    }
    out = j.get<std::string>();
}

void FieldTraits<Vec3>::load(Vec3& out, const nlohmann::json& j, LoadContext& ctx)
{
    float v[3];
    if (!floats(j, 3, v)) {
        ctx.fail("expected three numbers [x, y, z], each within a float's range");
        return;
    }
    out = Vec3(v[0], v[1], v[2]);
}

void FieldTraits<Vec2>::load(Vec2& out, const nlohmann::json& j, LoadContext& ctx)
{
    float v[2];
    if (!floats(j, 2, v)) {
        ctx.fail("expected two numbers [x, y], each within a float's range");
        return;
    }
    out = Vec2(v[0], v[1]);
}

void FieldTraits<Vec4>::load(Vec4& out, const nlohmann::json& j, LoadContext& ctx)
{
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The first call fails on size before touching `v`, so alpha keeps its default 1 when three
    // numbers are given and is overwritten when there are four.
    if (floats(j, 3, v) || floats(j, 4, v)) {
        out = Vec4(v[0], v[1], v[2], v[3]);
    } else if (j.is_string() && (j.get<std::string>().size() == 7 || j.get<std::string>().size() == 9) && j.get<std::string>()[0] == '#') {
        const std::string s = j.get<std::string>();
        // Maps a pair of hex digits to 0..1: "#ff8000" gives 1, 128/255 = 0.502 and 0, with alpha
        // 1 because there is no fourth pair.
        auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        try {
            out = Vec4(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        } catch (const std::exception&) {
            ctx.fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
        }
    } else {
        ctx.fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
    }
}

void FieldTraits<Quat>::load(Quat& out, const nlohmann::json& j, LoadContext& ctx)
{
    float e[3];
    if (floats(j, 3, e)) {
        out = quatFromEuler(Vec3(e[0], e[1], e[2]));
    } else if (!jsonQuaternion(j, out)) {
        ctx.fail("expected Euler angles [x, y, z] or a quaternion [x, y, z, w] of finite numbers, not all 0");
    }
}

bool FieldTraits<Prefab>::fromValue(Prefab& out, const Value& v)
{
    // Only an empty Value is taken, and it clears the field. A name is refused, because loading a
    // template needs a LoadContext.
    if (std::holds_alternative<std::monostate>(v)) {
        out = Prefab{};
        return true;
    }
    return false;
}

void FieldTraits<Prefab>::load(Prefab& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (j.is_null()) {
        out = Prefab{};
        return;
    }
    if (!j.is_string()) {
        ctx.fail("expected a template name");
        return;
    }
    out = ctx.loadTemplate(j.get<std::string>());
}

} // namespace eng
