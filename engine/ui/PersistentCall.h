#pragma once
#include "engine/core/Handle.h"
#include "engine/core/Value.h"
#include "engine/scene/FieldTraits.h"

#include <string>

namespace eng {

class Engine;
class Object;

// A call written in the scene: an operation of a component on a target object, with an optional
// argument. The target object is found when the scene loads; the component, by its type name,
// when the call is made.
//   {"target": "/Canvas/Menu", "component": "MainMenuScriptNew", "method": "PlayButtonClicked", "arg": 4}
struct PersistentCall {
    std::string targetPath;
    Handle<Object> target;
    std::string component;
    std::string method;
    Value argument;  // none, an int, a decimal or a string

    // "/Canvas/Menu MainMenuScriptNew.PlayButtonClicked"
    std::string describe() const;
    // Makes the call. A missing target, component or operation, or an argument of the wrong kind,
    // logs one error line starting with `caller` and returns false.
    bool invoke(Engine& engine, const std::string& caller, const PointerEventData& event = {}) const;
};

template <>
struct FieldTraits<PersistentCall> {
    static constexpr FieldKind kind = FieldKind::Call;
    static const char* typeName() { return "call"; }
    static Value toValue(const PersistentCall& v) { return v.describe(); }
    static bool fromValue(PersistentCall&, const Value&) { return false; }
    static void load(PersistentCall& out, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace eng
