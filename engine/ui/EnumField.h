#pragma once
#include "engine/scene/FieldTraits.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// Scene names of an enum's values. An enum gets them from an `EnumNames<E>` of its own with
// `known = true` and a `list()` of (value, name); its fields then read and write those names.
template <class E>
struct EnumNames {
    static constexpr bool known = false;
};

template <class E>
struct FieldTraits<E, std::enable_if_t<EnumNames<E>::known>> {
    static constexpr FieldKind kind = FieldKind::String;
    static const char* typeName() { return "choice"; }
    static Value toValue(const E& v)
    {
        for (const auto& [value, name] : EnumNames<E>::list()) {
            if (value == v) {
                return std::string(name);
            }
        }
        return Value();
    }
    static bool fromValue(E& out, const Value& v)
    {
        const std::string* text = std::get_if<std::string>(&v);
        return text && parse(out, *text);
    }
    static void load(E& out, const nlohmann::json& j, LoadContext& ctx)
    {
        if (j.is_string() && parse(out, j.get<std::string>())) {
            return;
        }
        std::string choices;
        for (const auto& [value, name] : EnumNames<E>::list()) {
            choices += (choices.empty() ? "" : ", ") + std::string(name);
        }
        ctx.fail("expected one of " + choices);
    }

private:
    static bool parse(E& out, const std::string& text)
    {
        for (const auto& [value, name] : EnumNames<E>::list()) {
            if (text == name) {
                out = value;
                return true;
            }
        }
        return false;
    }
};

} // namespace eng
