/*
 * Defines, for each supported field type, one FieldTraits specialisation with the same set of
 * static members, so generic code can handle a field knowing only its C++ type. Scene files enter
 * through load, which reports problems to the LoadContext; running code goes through toValue and
 * fromValue, where false means the Value did not fit. Value has fewer shapes than there are field
 * types, so some types borrow another's: Vec2 travels as a Vec3, a colour as a Quat, and
 * references to components as a handle to their object.
 */
#pragma once
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Ref.h"

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class Object;
class Component;

// Several field types can share a kind, so it does not identify the C++ type: Vec2 reports Vec3,
// and Ref and Handle both report ObjectRef or ComponentRef.
enum class FieldKind { Int, Float, Bool, String, Vec3, Quat, ObjectRef, ComponentRef, Template, Asset, Call, Other };

// The component of type T on an object (T = Object gives the object itself).
template <class T>
T* referenceTarget(Object* object);
// The overloads let the Ref and Handle traits write objectOf(t) for either kind of target. The
// component version dereferences its argument, so callers test for null first.
Object* objectOf(Object* object);
Object* objectOf(Component* component);

// A named asset (a sound clip, a sprite) that the service using it resolves by name.
template <class Tag>
struct AssetRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AssetRef&) const = default;
};

// A JSON number that a float holds without becoming infinite; false for anything else.
bool jsonFloat(const nlohmann::json& j, float& out);
// A JSON whole number that fits an int; false for anything else.
bool jsonInt(const nlohmann::json& j, int& out);
// A quaternion [x, y, z, w] of finite numbers and a length that can be normalised.
bool jsonQuaternion(const nlohmann::json& j, Quat& out);

// How a field type reads from JSON, converts to and from Value, and what kind it is.
template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static const char* typeName() { return "int"; }
    static Value toValue(const int& v) { return v; }
    static bool fromValue(int& out, const Value& v) { return valueToInt(v, out); }
    static void load(int& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static const char* typeName() { return "float"; }
    // Stored as a double, which represents every float exactly.
    static Value toValue(const float& v) { return static_cast<double>(v); }
    static bool fromValue(float& out, const Value& v)
    {
        double d;
        if (!valueToDouble(v, d)) {
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    static void load(float& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static const char* typeName() { return "bool"; }
    static Value toValue(const bool& v) { return v; }
    static bool fromValue(bool& out, const Value& v)
    {
        // Takes only a real bool; numbers and text are not converted to true or false.
        if (const bool* b = std::get_if<bool>(&v)) {
            out = *b;
            return true;
        }
        return false;
    }
    static void load(bool& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static const char* typeName() { return "string"; }
    static Value toValue(const std::string& v) { return v; }
    // Does not refuse anything: a Value of another type is stored as its text form, so true says
    // nothing about the original type.
    static bool fromValue(std::string& out, const Value& v)
    {
        out = valueToString(v);
        return true;
    }
    static void load(std::string& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static const char* typeName() { return "vector"; }
    static Value toValue(const Vec3& v) { return v; }
    static bool fromValue(Vec3& out, const Value& v)
    {
        if (const Vec3* p = std::get_if<Vec3>(&v)) {
            out = *p;
            return true;
        }
        return false;
    }
    static void load(Vec3& out, const nlohmann::json& j, LoadContext& ctx);
};

// A Vec2 travels as a Vec3 with z = 0, and z is dropped on the way back: (3, 4) becomes (3, 4, 0),
// while a Vec3 of (3, 4, 5) also reads as (3, 4).
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static const char* typeName() { return "vector2"; }
    static Value toValue(const Vec2& v) { return Vec3(v.x, v.y, 0.0f); }
    static bool fromValue(Vec2& out, const Value& v)
    {
        if (const Vec3* p = std::get_if<Vec3>(&v)) {
            out = Vec2(p->x, p->y);
            return true;
        }
        return false;
    }
    static void load(Vec2& out, const nlohmann::json& j, LoadContext& ctx);
};

// A colour travels in a Quat purely as four numbers, red to alpha in x, y, z, w. It must not be
// normalised or treated as a rotation on the way, or the channels would change.
template <>
struct FieldTraits<Vec4> {
    static constexpr FieldKind kind = FieldKind::Other;
    static const char* typeName() { return "colour"; }
    // The Quat constructor takes w first, so alpha leads: (1, 0.5, 0, 1) is passed as w = 1, x =
    // 1, y = 0.5, z = 0.
    static Value toValue(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
    static bool fromValue(Vec4& out, const Value& v)
    {
        if (const Quat* q = std::get_if<Quat>(&v)) {
            out = Vec4(q->x, q->y, q->z, q->w);
            return true;
        }
        // Three components are a colour without alpha, which becomes opaque, as a three-number
        // array does in load.
        if (const Vec3* p = std::get_if<Vec3>(&v)) {
            out = Vec4(*p, 1.0f);
            return true;
        }
        return false;
    }
    static void load(Vec4& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static const char* typeName() { return "rotation"; }
    static Value toValue(const Quat& v) { return v; }
    static bool fromValue(Quat& out, const Value& v)
    {
        if (const Quat* q = std::get_if<Quat>(&v)) {
            out = *q;
            return true;
        }
        // A Vec3 is read as Euler angles, matching the three-number form that load accepts.
        if (const Vec3* e = std::get_if<Vec3>(&v)) {
            out = quatFromEuler(*e);
            return true;
        }
        return false;
    }
    static void load(Quat& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldTraits<Prefab> {
    static constexpr FieldKind kind = FieldKind::Template;
    static const char* typeName() { return "template"; }
    // Whether the field is empty depends on `desc`, not on the name: a Prefab with a name but no
    // description gives an empty Value.
    static Value toValue(const Prefab& v) { return v.desc ? Value(v.name) : Value(); }
    static bool fromValue(Prefab& out, const Value& v);
    static void load(Prefab& out, const nlohmann::json& j, LoadContext& ctx);
};

// An empty name and an empty Value stand for each other, and null in the file gives the same. The
// name is not looked up here, so a misspelt asset passes both load and fromValue.
template <class Tag>
struct FieldTraits<AssetRef<Tag>> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static const char* typeName() { return "asset"; }
    static Value toValue(const AssetRef<Tag>& v) { return v.empty() ? Value() : Value(v.name); }
    static bool fromValue(AssetRef<Tag>& out, const Value& v)
    {
        out.name = std::holds_alternative<std::monostate>(v) ? std::string() : valueToString(v);
        return true;
    }
    static void load(AssetRef<Tag>& out, const nlohmann::json& j, LoadContext& ctx)
    {
        if (j.is_null()) {
            out.name.clear();
        } else if (j.is_string()) {
            out.name = j.get<std::string>();
        } else {
            ctx.fail("expected an asset name");
        }
    }
};

// References: a path in the scene file, an object handle as a Value.
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = std::is_same_v<T, Object> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    static const char* typeName() { return std::is_same_v<T, Object> ? "object" : "component"; }
    // The Value holds the owning object even when the reference is to a component; fromValue finds
    // the component again by its type. Which of several matching components was meant is therefore
    // not carried. A target that is gone gives an empty Value.
    static Value toValue(const Ref<T>& v)
    {
        T* t = v.get();
        return t ? Value(Handle<Object>(objectOf(t))) : Value();
    }
    // False does not always mean `out` is unchanged. A handle whose object is gone, or has no T,
    // empties the reference and returns false; a Value of another type returns false and leaves it
    // alone.
    static bool fromValue(Ref<T>& out, const Value& v)
    {
        if (std::holds_alternative<std::monostate>(v)) {
            out.clear();
            return true;
        }
        if (const Handle<Object>* h = std::get_if<Handle<Object>>(&v)) {
            T* target = h->get() ? referenceTarget<T>(h->get()) : nullptr;
            out.set(target);
            return target != nullptr;
        }
        return false;
    }
    static void load(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx)
    {
        if (j.is_null()) {
            out.clear();
            return;
        }
        if (!j.is_string()) {
            ctx.fail("expected an object path");
            return;
        }
        // A path that finds nothing empties the reference without a call to fail here, leaving the
        // report to resolve. Only an object that exists but lacks the component fails here, and
        // the reference is emptied then too.
        Object* o = ctx.resolve(j.get<std::string>());
        T* target = o ? referenceTarget<T>(o) : nullptr;
        if (o && !target) {
            ctx.fail("object '" + j.get<std::string>() + "' has no component of the field's type");
        }
        out.set(target);
    }
};

template <class T>
struct FieldTraits<Handle<T>> {
    static constexpr FieldKind kind = std::is_same_v<T, Object> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    static const char* typeName() { return "handle"; }
    static Value toValue(const Handle<T>& v)
    {
        T* t = v.get();
        return t ? Value(Handle<Object>(objectOf(t))) : Value();
    }
    static bool fromValue(Handle<T>& out, const Value& v)
    {
        if (std::holds_alternative<std::monostate>(v)) {
            out.reset(nullptr);
            return true;
        }
        if (const Handle<Object>* h = std::get_if<Handle<Object>>(&v)) {
            T* target = h->get() ? referenceTarget<T>(h->get()) : nullptr;
            out.reset(target);
            return target != nullptr;
        }
        return false;
    }
    static void load(Handle<T>& out, const nlohmann::json& j, LoadContext& ctx)
    {
        // Goes through a temporary Ref so that paths and messages are the same for both types.
        // `out` is overwritten even after a failure, because the result is taken from `r` either
        // way.
        Ref<T> r;
        FieldTraits<Ref<T>>::load(r, j, ctx);
        out.reset(r.get());
    }
};

// Tells std::vector fields apart from the rest at compile time. Only the vector form has Element,
// so code must check the value before naming it.
template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {
    using Element = E;
};

} // namespace eng
