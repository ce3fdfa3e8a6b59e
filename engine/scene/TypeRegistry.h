#pragma once
#include "engine/core/Value.h"
#include "engine/scene/FieldTraits.h"
#include "engine/scene/FrameMoment.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Component;
class LoadContext;
class Routine;

// One registered field of a component type.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Other;
    std::string typeName;     // the field's type, as documentation and error text
    std::string elementType;  // for component references: the referenced component type
    bool sceneSettable = true;  // false for private state: only tooling reads and writes it
    bool isList = false;
    std::function<Value(const Component&)> get;                       // not for lists
    std::function<bool(Component&, const Value&)> set;                // not for lists
    std::function<size_t(const Component&)> size;                     // lists only
    std::function<Value(const Component&, size_t)> getAt;             // lists only
    std::function<bool(Component&, size_t, const Value&)> setAt;      // lists only
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
    std::function<void(Component&)> bindNames;
    // For component references: the component held (entry k of a list; k ignored otherwise).
    std::function<Component*(const Component&, size_t)> heldComponent;
};

enum class ArgKind { None, Int, Float, String, PointerEvent };

// One operation callable by name: scene bindings, delayed calls, messages and the scenario runner.
struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&, const PointerEventData&)> call;
};

// A class-wide value: process-wide, survives scene loads; reset only for a fresh game.
struct StaticInfo {
    std::string name;
    std::function<Value()> get;
    std::function<bool(const Value&)> set;
    std::function<void()> reset;
};

struct ComponentType {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<StaticInfo> statics;
    // Per FrameMoment: whether the type overrides it (the engine calls only those that do).
    std::array<bool, kFrameMoments> frameMoments{true, true, true};

    const FieldInfo* field(const std::string& fieldName) const;
    const OperationInfo* operation(const std::string& opName) const;
    const StaticInfo* staticValue(const std::string& staticName) const;
};

template <class T>
class TypeBuilder;

// Every component type by name. Types register once at start-up (see registerEngineTypes and the
// game's own registration function).
class TypeRegistry {
public:
    static TypeRegistry& get();

    template <class T>
    ComponentType& add(const std::string& name);

    const ComponentType* find(const std::string& name) const;
    template <class T>
    const ComponentType& require() const;
    const ComponentType* findByCppType(std::type_index t) const;
    const std::map<std::string, std::unique_ptr<ComponentType>>& all() const { return types_; }

    // Puts every class-wide value back to its initial value (a freshly started game).
    void resetStatics() const;

private:
    std::map<std::string, std::unique_ptr<ComponentType>> types_;
    std::map<std::type_index, ComponentType*> byCpp_;
};

// Describes a component type's fields, operations and class-wide values; used in T::reflect.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    // A field that scenes may set.
    template <class F>
    TypeBuilder& field(const std::string& name, F T::*member)
    {
        addField(name, member, true);
        return *this;
    }
    // Private state: scenes may not set it, tooling reads and writes it.
    template <class F>
    TypeBuilder& state(const std::string& name, F T::*member)
    {
        addField(name, member, false);
        return *this;
    }

    TypeBuilder& op(const std::string& name, void (T::*fn)())
    {
        type_.operations.push_back({name, ArgKind::None,
                                    [fn](Component& c, const Value&, const PointerEventData&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(int))
    {
        type_.operations.push_back({name, ArgKind::Int, [fn](Component& c, const Value& v, const PointerEventData&) {
                                        int i = 0;
                                        valueToInt(v, i);
                                        (static_cast<T&>(c).*fn)(i);
                                    }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(float))
    {
        type_.operations.push_back({name, ArgKind::Float, [fn](Component& c, const Value& v, const PointerEventData&) {
                                        double d = 0.0;
                                        valueToDouble(v, d);
                                        (static_cast<T&>(c).*fn)(static_cast<float>(d));
                                    }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(const std::string&))
    {
        type_.operations.push_back({name, ArgKind::String, [fn](Component& c, const Value& v, const PointerEventData&) {
                                        (static_cast<T&>(c).*fn)(valueToString(v));
                                    }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(const PointerEventData&))
    {
        type_.operations.push_back({name, ArgKind::PointerEvent,
                                    [fn](Component& c, const Value&, const PointerEventData& e) { (static_cast<T&>(c).*fn)(e); }});
        return *this;
    }
    // An operation that returns a routine: calling it starts the routine on the component.
    TypeBuilder& op(const std::string& name, Routine (T::*fn)());

    // A class-wide value; its value now is the one a fresh game starts with.
    template <class F>
    TypeBuilder& statik(const std::string& name, F* variable)
    {
        F initial = *variable;
        type_.statics.push_back({name, [variable]() { return FieldTraits<F>::toValue(*variable); },
                                 [variable](const Value& v) { return FieldTraits<F>::fromValue(*variable, v); },
                                 [variable, initial]() { *variable = initial; }});
        return *this;
    }

private:
    template <class F>
    void addField(const std::string& name, F T::*member, bool sceneSettable);

    ComponentType& type_;
};

} // namespace eng

#include "engine/scene/TypeRegistry.inl"
