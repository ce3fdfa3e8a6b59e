/*
 * Finds component types by name or C++ type, and their fields, operations and class-wide values by
 * name; an unknown one gives nullptr.
 */
#include "engine/scene/TypeRegistry.h"

#include "engine/scene/Component.h"

#include <set>

namespace eng {

const char* internName(const std::string& name)
{
    // Set nodes never move, so a returned pointer lasts until the set is destroyed at exit, and
    // equal names share one pointer.
    static std::set<std::string> names;
    return names.insert(name).first->c_str();
}

const FieldInfo* ComponentType::field(const std::string& fieldName) const
{
    // The first of two equal names wins. The result points into the vector, so adding a field
    // later may invalidate it.
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

const OperationInfo* ComponentType::operation(const std::string& opName) const
{
    for (const OperationInfo& o : operations) {
        if (o.name == opName) {
            return &o;
        }
    }
    return nullptr;
}

const StaticInfo* ComponentType::staticValue(const std::string& staticName) const
{
    for (const StaticInfo& s : statics) {
        if (s.name == staticName) {
            return &s;
        }
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::get()
{
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::find(const std::string& name) const
{
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::findByCppType(std::type_index t) const
{
    auto it = byCpp_.find(t);
    return it == byCpp_.end() ? nullptr : it->second;
}

void TypeRegistry::resetStatics() const
{
    // This can be const because resets made by statik write the captured variables, not the
    // registry.
    for (const auto& [name, type] : types_) {
        for (const StaticInfo& s : type->statics) {
            s.reset();
        }
    }
}

} // namespace eng
