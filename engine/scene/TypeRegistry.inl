#pragma once
// Template bodies of TypeRegistry.h.

#include <stdexcept>

namespace eng {

// A name that lives as long as the process, for reference fields to report.
const char* internName(const std::string& name);

template <class F>
struct RefName {
    static void bind(F&, const char*) {}
};
template <class T>
struct RefName<Ref<T>> {
    static void bind(Ref<T>& r, const char* name) { r.setFieldName(name); }
};

// The component a reference field holds, for component references.
template <class F>
struct HeldComponent {
    static Component* get(const F&) { return nullptr; }
};
template <class C>
struct HeldComponent<Ref<C>> {
    static Component* get(const Ref<C>& r)
    {
        if constexpr (std::is_base_of_v<Component, C>) {
            return r.get();
        } else {
            return nullptr;
        }
    }
};
template <class C>
struct HeldComponent<Handle<C>> {
    static Component* get(const Handle<C>& h)
    {
        if constexpr (std::is_base_of_v<Component, C>) {
            return h.get();
        } else {
            return nullptr;
        }
    }
};

template <class T>
template <class F>
void TypeBuilder<T>::addField(const std::string& name, F T::*member, bool sceneSettable)
{
    FieldInfo info;
    info.name = name;
    info.sceneSettable = sceneSettable;
    const char* stableName = internName(name);
    if constexpr (IsList<F>::value) {
        using E = typename IsList<F>::Element;
        info.isList = true;
        info.kind = FieldTraits<E>::kind;
        info.typeName = std::string("list of ") + FieldTraits<E>::typeName();
        info.size = [member](const Component& c) { return (static_cast<const T&>(c).*member).size(); };
        info.getAt = [member](const Component& c, size_t k) -> Value {
            const F& list = static_cast<const T&>(c).*member;
            return k < list.size() ? FieldTraits<E>::toValue(list[k]) : Value();
        };
        info.heldComponent = [member](const Component& c, size_t k) -> Component* {
            const F& list = static_cast<const T&>(c).*member;
            return k < list.size() ? HeldComponent<E>::get(list[k]) : nullptr;
        };
        info.setAt = [member, stableName](Component& c, size_t k, const Value& v) {
            F& list = static_cast<T&>(c).*member;
            if (k >= list.size()) {
                return false;
            }
            RefName<E>::bind(list[k], stableName);
            return FieldTraits<E>::fromValue(list[k], v);
        };
        info.load = [member, stableName](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            F& list = static_cast<T&>(c).*member;
            if (!j.is_array()) {
                ctx.fail("expected an array");
                return;
            }
            list.clear();
            list.resize(j.size());
            for (size_t k = 0; k < j.size(); ++k) {
                RefName<E>::bind(list[k], stableName);
                FieldTraits<E>::load(list[k], j[k], ctx);
            }
        };
    } else {
        info.kind = FieldTraits<F>::kind;
        info.typeName = FieldTraits<F>::typeName();
        info.get = [member](const Component& c) { return FieldTraits<F>::toValue(static_cast<const T&>(c).*member); };
        info.set = [member](Component& c, const Value& v) {
            return FieldTraits<F>::fromValue(static_cast<T&>(c).*member, v);
        };
        info.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::load(static_cast<T&>(c).*member, j, ctx);
        };
        info.heldComponent = [member](const Component& c, size_t) -> Component* {
            return HeldComponent<F>::get(static_cast<const T&>(c).*member);
        };
        info.bindNames = [member, stableName](Component& c) { RefName<F>::bind(static_cast<T&>(c).*member, stableName); };
    }
    type_.fields.push_back(std::move(info));
}

template <class T>
ComponentType& TypeRegistry::add(const std::string& name)
{
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->cppType = typeid(T);
    ComponentType* raw = type.get();
    type->factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    // A moment T (or a base below Component) overrides has a member pointer of another class.
    using Moment = void (Component::*)();
    type->frameMoments = {!std::is_same_v<decltype(&T::fixedUpdate), Moment>,
                          !std::is_same_v<decltype(&T::update), Moment>,
                          !std::is_same_v<decltype(&T::lateUpdate), Moment>};
    types_[name] = std::move(type);
    byCpp_[typeid(T)] = raw;
    TypeBuilder<T> builder(*raw);
    T::reflect(builder);
    return *raw;
}

template <class T>
const ComponentType& TypeRegistry::require() const
{
    const ComponentType* type = findByCppType(typeid(T));
    if (!type) {
        throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
    }
    return *type;
}

} // namespace eng
