#include "engine/scene/FieldTraits.h"

#include "engine/scene/Component.h"

namespace eng {

Object* objectOf(Object* object) { return object; }
Object* objectOf(Component* component) { return &component->object(); }

void FieldTraits<int>::load(int& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_number_integer()) {
        ctx.fail("expected a whole number");
        return;
    }
    out = j.get<int>();
}

void FieldTraits<float>::load(float& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_number()) {
        ctx.fail("expected a number");
        return;
    }
    out = j.get<float>();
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

static bool numbers(const nlohmann::json& j, size_t count)
{
    if (!j.is_array() || j.size() != count) {
        return false;
    }
    for (const auto& e : j) {
        if (!e.is_number()) {
            return false;
        }
    }
    return true;
}

void FieldTraits<Vec3>::load(Vec3& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!numbers(j, 3)) {
        ctx.fail("expected three numbers [x, y, z]");
        return;
    }
    out = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

void FieldTraits<Vec2>::load(Vec2& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!numbers(j, 2)) {
        ctx.fail("expected two numbers [x, y]");
        return;
    }
    out = Vec2(j[0].get<float>(), j[1].get<float>());
}

void FieldTraits<Vec4>::load(Vec4& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (numbers(j, 3)) {
        out = Vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1.0f);
    } else if (numbers(j, 4)) {
        out = Vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>());
    } else if (j.is_string() && (j.get<std::string>().size() == 7 || j.get<std::string>().size() == 9) && j.get<std::string>()[0] == '#') {
        const std::string s = j.get<std::string>();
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
    if (numbers(j, 3)) {
        out = quatFromEuler(Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
    } else if (numbers(j, 4)) {
        out = glm::normalize(Quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
    } else {
        ctx.fail("expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    }
}

bool FieldTraits<Prefab>::fromValue(Prefab& out, const Value& v)
{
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
